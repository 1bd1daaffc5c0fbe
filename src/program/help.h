// help.h - what the program says about itself: one table of its options
// and one of its keys.  --help prints both; at build time tools/manual
// writes the man page's OPTIONS and KEYS sections and the bash completion
// from the same tables, so the three never disagree.  A new option or key
// is one row here (the parser's own rules are in options.cpp; a test
// checks that every option has its row).
//
//   for (const OptionHelp& o : option_help()) ...   // in --help order
//   for (const KeyHelp& k : key_help()) ...          // grouped by where
//   std::fputs(usage_text(), stdout);                 // --help
#pragma once

#include <span>

namespace frontend {

// What an option's value is, for the shell's completion.
enum class ValueKind {
  None,    // a switch: no value
  File,    // a file name; `choices` may hold the extensions, "wav" or "mp4|mkv|webm"
  Folder,  // a folder name
  Words,   // one of the words in `choices`, "blocks|sextants"
  Other,   // a number, a frame, a list: nothing to complete
};

struct OptionHelp {
  char short_name;      // the one-letter form ('v' for -v), or 0
  const char* name;     // the long name without its dashes: "until"
  const char* value;    // the value's placeholder in the usage ("FRAME"), or nullptr
  ValueKind kind;       // what the value is, for the completion
  const char* choices;  // ValueKind::Words: the words; File: the extensions; else nullptr
  const char* help;     // what it does, one paragraph without line breaks (--help wraps it)
  const char* more;     // the man page's further paragraph, or nullptr
};

struct KeyHelp {
  const char* where;  // where it works ("Menu", "Show", "Window", "Tune player"); rows of one
                      // place stand together
  const char* keys;   // the keys, "1, Enter"
  const char* does;   // what they do, a short phrase
};

// The options, in the order --help lists them.
std::span<const OptionHelp> option_help();

// The keys, grouped by where they work, in the order --help lists them.
std::span<const KeyHelp> key_help();

// The whole text of --help: the usage line and what the program does, the
// options and the keys (their text wrapped to 79 columns), and which
// options need --headless.
const char* usage_text();

}  // namespace frontend
