// Serves today's notes for the benchmarks from loopback under the site's own names, and runs a
// command inside the mapping: note_bench_server <work directory> <command> [arguments...].
// The command sees (environment):
//   QUORVANE_NOTE18   a note of 18 pictures of 1 MiB (originals, JPEG)
//   QUORVANE_NOTE20   a note of 20 pictures of 8 MiB
//   QUORVANE_VIDEO    a video note of 256 MiB
// and curl configs in the work directory fetching the same page and files one after another:
// note18.cfg, note20.cfg, video.cfg (outputs in <work>/curl/). For the command line: notes.txt,
// the addresses of ten notes of six pictures of 200 KiB, one per line, and curl.cfg fetching
// their pages and pictures. Ends with the command's status.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorvane/testing/site_hosts.h"

extern char** environ;

namespace {

namespace qt = quorvane::testing;

constexpr int64_t kMiB = int64_t{1} << 20;

std::string Bytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1u;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

std::string Jpeg(size_t size, unsigned seed) {
  std::string bytes = Bytes(size, seed);
  bytes.replace(0, 4, "\xFF\xD8\xFF\xE0");
  return bytes;
}

std::string NoteId(int number) {
  char id[25];
  std::snprintf(id, sizeof id, "6757%020d", number);
  return id;
}

std::string Page(const std::string& id, const std::string& note) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><title>笔记 - 小红书</title></head>"
         "<body><script>window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"" +
         id + "\",\"noteDetailMap\":{\"" + id + "\":{\"note\":" + note +
         "}}}}</script></body></html>";
}

struct Served {
  std::string address;
  std::string curlConfig;
};

// A picture note of count originals of size bytes each.
Served PictureNote(qt::NginxServer& server, const std::string& work, int number, int count,
                   size_t size) {
  const std::string id = NoteId(number);
  const std::string address =
      "https://www.xiaohongshu.com/explore/" + id + "?xsec_token=AB&xsec_source=pc_feed";
  std::string images, config = "url = \"" + address + "\"\noutput = \"" + work + "/curl/page\"\n";
  for (int i = 0; i < count; ++i) {
    char token[64];
    std::snprintf(token, sizeof token, "notes_pre_post/1040g3k8bench%02d%04dg5o0aaaaaa", number, i);
    server.WriteFile(std::string("ci.xiaohongshu.com/") + token,
                     Jpeg(size, static_cast<unsigned>(number * 100 + i)));
    if (i > 0) images += ",";
    images +=
        "{\"urlDefault\":\"http:\\u002F\\u002Fsns-webpic-qc.xhscdn.com\\u002F202612121200\\u002F"
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0\\u002F" +
        std::string(token).replace(14, 1, "\\u002F") +
        "!nd_dft_wlteh_webp_3\",\"livePhoto\":false}";
    config += "url = \"https://ci.xiaohongshu.com/" + std::string(token) + "\"\noutput = \"" +
              work + "/curl/" + std::to_string(i) + "\"\n";
  }
  server.WriteFile(
      "www.xiaohongshu.com/explore/" + id,
      Page(id, "{\"noteId\":\"" + id + "\",\"type\":\"normal\",\"imageList\":[" + images + "]}"));
  return {address, config};
}

Served VideoNote(qt::NginxServer& server, const std::string& work, int number, int64_t size) {
  const std::string id = NoteId(number);
  const std::string address =
      "https://www.xiaohongshu.com/explore/" + id + "?xsec_token=AB&xsec_source=pc_feed";
  const std::string key = "pre_post/1040g2t0benchvideo0001g5o0aaaaaa";
  const std::filesystem::path path = server.DocumentRoot() + "/sns-video-bd.xhscdn.com/" + key;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream video(path, std::ios::binary);
  for (int64_t written = 0; written < size; written += kMiB) {
    std::string piece = Bytes(static_cast<size_t>(kMiB), static_cast<unsigned>(written / kMiB));
    if (written == 0)
      piece.replace(0, 12,
                    std::string("\0\0\0\x18"
                                "ftypisom",
                                12));
    video << piece;
  }
  server.WriteFile(
      "www.xiaohongshu.com/explore/" + id,
      Page(id, "{\"noteId\":\"" + id +
                   "\",\"type\":\"video\",\"imageList\":[],\"video\":{\"consumer\":{"
                   "\"originVideoKey\":\"pre_post\\u002F1040g2t0benchvideo0001g5o0aaaaaa\"}}}"));
  return {address, "url = \"" + address + "\"\noutput = \"" + work +
                       "/curl/page\"\nurl = \"https://sns-video-bd.xhscdn.com/" + key +
                       "\"\noutput = \"" + work + "/curl/video\"\n"};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <work directory> <command> [arguments...]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  qt::SiteServer site;
  qt::SiteConfig config;
  config.hosts = {"www.xiaohongshu.com", "ci.xiaohongshu.com", "sns-webpic-qc.xhscdn.com",
                  "sns-video-bd.xhscdn.com"};
  const Served note18 = PictureNote(site.server(), work, 18, 18, static_cast<size_t>(kMiB));
  const Served note20 = PictureNote(site.server(), work, 20, 20, static_cast<size_t>(8 * kMiB));
  const Served video = VideoNote(site.server(), work, 1, 256 * kMiB);
  std::string notes, tenNotes;
  for (int note = 0; note < 10; ++note) {
    const Served served = PictureNote(site.server(), work, 30 + note, 6, 200 << 10);
    notes += served.address + "\n";
    // Each note's files in a folder of its own, so that the outputs do not overwrite each other.
    std::string config = served.curlConfig;
    for (size_t at = config.find("/curl/"); at != std::string::npos;
         at = config.find("/curl/", at + 1)) {
      config.replace(at, 6, "/curl/" + std::to_string(note) + "-");
    }
    tenNotes += config;
  }
  std::string error;
  if (!site.Start(config, &error)) {
    std::fprintf(stderr, "the site did not start: %s\n", error.c_str());
    return 1;
  }
  std::ofstream(work + "/note18.cfg") << note18.curlConfig;
  std::ofstream(work + "/note20.cfg") << note20.curlConfig;
  std::ofstream(work + "/video.cfg") << video.curlConfig;
  std::ofstream(work + "/notes.txt") << notes;
  std::ofstream(work + "/curl.cfg") << tenNotes;
  setenv("QUORVANE_NOTE18", note18.address.c_str(), 1);
  setenv("QUORVANE_NOTE20", note20.address.c_str(), 1);
  setenv("QUORVANE_VIDEO", video.address.c_str(), 1);

  pid_t child = 0;
  if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "could not start %s\n", argv[2]);
    return 1;
  }
  int status = 0;
  waitpid(child, &status, 0);
  site.Stop();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
