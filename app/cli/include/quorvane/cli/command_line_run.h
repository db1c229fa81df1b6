// The program without its window: the notes named on the command line (or in an input file),
// one after another, each saved as the window's job saves it, into one folder; the next note's
// page is fetched while a note's items download (when that next input is a note at all). Free
// of Qt, so that it runs where no display is.
//
// Standard output carries only results: the saved files' paths, one per line, or with --json
// one JSON object per note and line:
//   {"input": what was given, "address": the note's address (after the site's redirects),
//    "note_id": "…", "type": "normal" | "video" | "", "found": n, "saved": n, "failed": n,
//    "motions_failed": n, "files": ["DIR/aBcDe….jpg", …] (parts joined by "/" on every system), "info_files": the note's JSON and
//    text files with --info (else []), "status": the job's last status text, "reason": why the
//    note ended so, one name of the table in quorvane/job/job_outcome.h ("none", "timeout",
//    "note_missing", "already_saved", …), "warnings": [{"warning": "record_not_written",
//    "detail": "…"}, …] (what went wrong beside a note saved all the same; else []), "ok": true
//    when every chosen item was saved or the note was skipped as saved before (reason "none" or
//    "already_saved")}
// Without --json the paths are every file saved (with the system's own separators): the media in
// order, then the info files.
// Texts are UTF-8 (bytes that are not become U+FFFD); lines end in "\n" alone, on Windows too,
// where the console is told to show UTF-8.
// Standard error carries progress and failures. On a terminal one line per note is redrawn in
// place ("note 2/3  item 1/4  [#####---------------]  1.2 MiB/4.6 MiB") and left as the note's
// outcome; elsewhere only the outcome line of each note is written:
//   note 2/3  下载完毕  4 files  https://www.xiaohongshu.com/explore/…
// Each warning follows its note's outcome line ("note 1/3  warning: record_not_written: …").
// --quiet drops the progress and the outcome lines of notes that succeeded; failures and
// warnings stay.
// Something that is no note page or short link is not fetched: its outcome reads "不是笔记页面"
// (a profile, a search or another page of the site) or "不是小红书的地址".
//
// The record of saved notes (--record, --no-record, by default the user's data folder) is opened
// once for the whole run; when it cannot be, each note tries it again and warns.
//
// Exit status: 0 when every note was read and every chosen item saved, or skipped as saved
// before (warnings do not change it); 1 when some item or note failed or the folder cannot be
// made; 2 for a usage error (an unknown option, a missing value, an
// unreadable input file), told in one line followed by the usage line.
#pragma once

namespace quorvane {

// Whether main hands the process to CommandLineMain rather than opening the window: when there
// are arguments, or when there is no display to open a window on (neither DISPLAY nor
// WAYLAND_DISPLAY nor QT_QPA_PLATFORM is set). The Linux program's choice; the Windows program
// runs the command line exactly when it has arguments (app/program_main_windows.cpp).
bool CommandLineWanted(int argc);

// Runs the command line and returns the exit status. The arguments are read in UTF-8 (on
// Windows from the process's own UTF-16 command line; argv is not read there). Without
// arguments it only says, in one line, that there is no display (status 1); on Windows, where
// the program opens the window instead, that addresses are wanted, followed by the usage line
// (status 2).
int CommandLineMain(int argc, char** argv);

}  // namespace quorvane
