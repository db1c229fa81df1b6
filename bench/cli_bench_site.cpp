// Serves the command line's benchmark from loopback under the site's own host names, then runs
// a command inside that private view of the host names (it and its children resolve the site to
// loopback and trust the test CA), and ends with the command's exit status:
//   cli_bench_site <work directory> <command> [arguments...]
// The site: ten notes of six pictures (JPEG originals of 200 KiB) on www.xiaohongshu.com.
// Written into the work directory for the command:
//   notes.txt  the ten note addresses, one per line, for `quorvane -i`
//   curl.cfg   a curl config fetching the same pages and original pictures into <work>/curl/
// Needs root (a mount namespace of its own, ports 80 and 443 on a loopback address).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quorvane/testing/site_hosts.h"

extern char** environ;

namespace {

namespace qt = quorvane::testing;

constexpr int kNotes = 10;
constexpr int kPicturesPerNote = 6;
constexpr size_t kPictureBytes = 200 << 10;
constexpr const char* kToken = "ABz0synthetic0token0for0tests0only0000000000=";

std::string JpegBytes(size_t size, unsigned seed) {
  std::string bytes = "\xFF\xD8\xFF\xE0";
  bytes.resize(size);
  unsigned state = seed * 2654435761u + 1u;
  for (size_t i = 4; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(state >> 23);
  }
  return bytes;
}

std::string NoteId(int note) {
  char id[32];
  std::snprintf(id, sizeof id, "6800000000000000000%05d", note);
  return id;
}

std::string PictureToken(int note, int picture) {
  return "notes_pre_post/1040g3k831bench" + std::to_string(note * 10 + picture) + "g5o0aaaaaaaa";
}

// A note page as the site serves it today: its state script with the note's image list.
std::string NotePage(int note) {
  const std::string id = NoteId(note);
  std::string pictures;
  for (int picture = 1; picture <= kPicturesPerNote; ++picture) {
    if (!pictures.empty()) pictures += ",";
    const std::string display =
        "http:\\u002F\\u002Fsns-webpic-qc.xhscdn.com\\u002F202612121200\\u002F"
        "0f1e2d3c4b5a69788796a5b4c3d2e1f0\\u002F" +
        PictureToken(note, picture) + "!nd_dft_wlteh_webp_3";
    pictures += "{\"urlDefault\":\"" + display + "\",\"urlPre\":\"" + display +
                "\",\"width\":1080,\"height\":1440,\"livePhoto\":false}";
  }
  return "<!DOCTYPE html><html><head><title>笔记 " + std::to_string(note) +
         " - 小红书</title></head><body><div id=\"app\"></div><script>"
         "window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"" +
         id + "\",\"firstNoteId\":\"" + id + "\",\"noteDetailMap\":{\"" + id +
         "\":{\"note\":{\"noteId\":\"" + id + "\",\"type\":\"normal\",\"title\":\"笔记\"," +
         "\"imageList\":[" + pictures +
         "]}}},\"serverRequestInfo\":{\"state\":\"success\"}}}</script></body></html>";
}

qt::SiteConfig ServeNotes(qt::NginxServer& server, const std::string& work) {
  std::ofstream notes(work + "/notes.txt");
  std::ofstream curl(work + "/curl.cfg");
  for (int note = 1; note <= kNotes; ++note) {
    const std::string address = "https://www.xiaohongshu.com/explore/" + NoteId(note) +
                                "?xsec_token=" + kToken + "&xsec_source=pc_feed";
    server.WriteFile("www.xiaohongshu.com/explore/" + NoteId(note), NotePage(note));
    notes << address << "\n";
    curl << "url = \"" << address << "\"\noutput = \"" << work << "/curl/" << note << ".html\"\n";
    for (int picture = 1; picture <= kPicturesPerNote; ++picture) {
      const std::string token = PictureToken(note, picture);
      server.WriteFile("ci.xiaohongshu.com/" + token,
                       JpegBytes(kPictureBytes, static_cast<unsigned>(note * 10 + picture)));
      curl << "url = \"https://ci.xiaohongshu.com/" << token << "\"\noutput = \"" << work
           << "/curl/" << note << "-" << picture << ".jpg\"\n";
    }
  }
  qt::SiteConfig site;
  site.hosts = {"www.xiaohongshu.com", "ci.xiaohongshu.com", "sns-webpic-qc.xhscdn.com"};
  return site;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <work directory> <command> [arguments...]\n", argv[0]);
    return 2;
  }
  const std::string work = argv[1];
  qt::SiteEnvironment site([&](qt::NginxServer& server) { return ServeNotes(server, work); });
  site.SetUp();
  // SetUp reports through the test framework's assertions; its effects tell whether it worked.
  std::ifstream hosts("/etc/hosts");
  const std::string mapped((std::istreambuf_iterator<char>(hosts)),
                           std::istreambuf_iterator<char>());
  if (site.address().empty() || !site.server().IsRunning() ||
      mapped.find("ci.xiaohongshu.com") == std::string::npos) {
    std::fprintf(stderr, "the site did not start (root is needed)\n");
    return 1;
  }
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[2]);
    site.TearDown();
    return 1;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  site.TearDown();
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
