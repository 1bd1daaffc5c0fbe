// manual - the man page and the bash completion from the program's own
// tables of options and keys (src/program/help.h), so that neither can
// drift from what --help prints.
//
//   manual page TEMPLATE OUT NAME=VALUE...   the man page: TEMPLATE with
//       each "@NAME@" replaced by its VALUE, and the lines "@OPTIONS@" and
//       "@KEYS@" by the OPTIONS and KEYS sections in roff
//   manual completion OUT                    the bash completion script
//   manual readme FILE                       FILE (the README) with its key
//       and option tables, between "<!-- keys -->" and "<!-- /keys -->" and
//       between "<!-- options -->" and "<!-- /options -->", made anew
//   manual readme-check FILE                 status 1 (and one line) when
//       FILE's tables are not those that `manual readme` would write
//
// A marker without a value, or a value never used, is an error (status 1,
// one line on standard error, nothing written).  Run by the build
// (cmake/install.cmake).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "program/help.h"

namespace {

using frontend::KeyHelp;
using frontend::OptionHelp;
using frontend::ValueKind;

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Text as roff running text: backslashes as \e, a leading dot or quote
// guarded by \&, the dashes that start an option (after a space, an
// opening bracket or a quote) as \- (a minus, which man pages show and
// search as the ASCII dash), and each long option named in the text
// ("--wav") in bold.  Other dashes ("16-bit") stay hyphens.
std::string roff_text(const std::string& text) {
  std::string out;
  if (!text.empty() && (text[0] == '.' || text[0] == '\'')) out = "\\&";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool starts = i == 0 || text[i - 1] == ' ' || text[i - 1] == '(' || text[i - 1] == '\'';
    if (c == '-' && starts && text.compare(i, 2, "--") == 0 && i + 2 < text.size() &&
        is_word_char(text[i + 2])) {
      std::size_t end = i + 2;
      while (end < text.size() && (is_word_char(text[end]) || text[end] == '-')) ++end;
      out += "\\fB\\-\\-" + text.substr(i + 2, end - i - 2) + "\\fR";
      i = end - 1;
    } else if (c == '-' && starts) {  // "-v", or "-" standing for standard output
      out += "\\-";
    } else if (c == '\\') {
      out += "\\e";
    } else {
      out += c;
    }
  }
  return out;
}

// A phrase of the table as a sentence: a capital first letter and a full stop.
std::string sentence(const std::string& phrase) {
  std::string s = phrase;
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = char(s[0] - 'a' + 'A');
  if (!s.empty() && s.back() != '.') s += '.';
  return s;
}

// "\fB\-v\fR, \fB\-\-verbose\fR" or "\fB\-\-until\fR=\fIFRAME\fR"; the
// words of a choice in bold ("blocks|sextants").
std::string roff_label(const OptionHelp& o) {
  std::string label;
  if (o.short_name) label = std::string("\\fB\\-") + o.short_name + "\\fR, ";
  label += std::string("\\fB\\-\\-") + o.name + "\\fR";
  if (o.value) {
    std::string value = o.value;
    if (o.kind == ValueKind::Words) {
      std::string words;
      std::size_t at = 0;
      while (at <= value.size()) {
        std::size_t bar = value.find('|', at);
        if (bar == std::string::npos) bar = value.size();
        if (!words.empty()) words += '|';
        words += "\\fB" + value.substr(at, bar - at) + "\\fR";
        at = bar + 1;
      }
      label += "=" + words;
    } else {
      label += "=\\fI" + roff_text(value) + "\\fR";
    }
  }
  return label;
}

std::string options_section() {
  std::string out = ".SH OPTIONS\n";
  for (const OptionHelp& o : frontend::option_help()) {
    out += ".TP\n" + roff_label(o) + "\n" + roff_text(sentence(o.help)) + "\n";
    if (o.more) out += ".IP\n" + roff_text(o.more) + "\n";
  }
  return out;
}

// The keys grouped under a subsection for each place, each key name in bold.
std::string keys_section() {
  std::string out = ".SH KEYS\n";
  std::string where;
  for (const KeyHelp& k : frontend::key_help()) {
    if (k.where != where) {
      where = k.where;
      out += ".SS " + where + "\n";
    }
    std::string keys = k.keys, label;
    std::size_t at = 0;
    while (at <= keys.size()) {
      std::size_t comma = keys.find(", ", at);
      if (comma == std::string::npos) comma = keys.size();
      if (!label.empty()) label += ", ";
      label += "\\fB" + roff_text(keys.substr(at, comma - at)) + "\\fR";
      at = comma + 2;
    }
    out += ".TP\n" + label + "\n" + roff_text(sentence(k.does)) + "\n";
  }
  return out;
}

// The template with its markers replaced; false with a reason on a marker
// without a value or a value without a marker.
bool fill(const std::string& text, std::map<std::string, std::string> values, std::string& out,
          std::string& error) {
  values["OPTIONS"] = options_section();
  values["KEYS"] = keys_section();
  std::map<std::string, bool> used;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t open = text.find('@', at);
    if (open == std::string::npos) break;
    std::size_t close = text.find('@', open + 1);
    std::string name = close == std::string::npos ? "" : text.substr(open + 1, close - open - 1);
    bool marker = !name.empty();
    for (char c : name) marker &= (c >= 'A' && c <= 'Z') || c == '_';
    if (!marker) {
      out.append(text, at, open + 1 - at);
      at = open + 1;
      continue;
    }
    auto value = values.find(name);
    if (value == values.end()) {
      error = "the template's @" + name + "@ has no value";
      return false;
    }
    std::size_t end = close + 1;
    // A whole section replaces its line, newline and all.
    if ((name == "OPTIONS" || name == "KEYS") && end < text.size() && text[end] == '\n') ++end;
    out.append(text, at, open - at);
    out += value->second;
    used[name] = true;
    at = end;
  }
  if (at < text.size()) out.append(text, at, std::string::npos);
  for (const auto& [name, value] : values)
    if (!used[name]) {
      error = "the template has no @" + name + "@";
      return false;
    }
  return true;
}

// What bash offers after an option that takes a value.
std::string value_completion(const OptionHelp& o) {
  switch (o.kind) {
    case ValueKind::Words: {
      std::string words = o.choices;
      for (char& c : words)
        if (c == '|') c = ' ';
      return "COMPREPLY=($(compgen -W '" + words + "' -- \"$cur\"))";
    }
    case ValueKind::File:
      if (!o.choices) return "_filedir";
      if (!std::strchr(o.choices, '|')) return std::string("_filedir ") + o.choices;
      return std::string("_filedir '@(") + o.choices + ")'";
    case ValueKind::Folder: return "_filedir -d";
    default: return "";  // a number, a frame or a list: nothing to offer, no file names
  }
}

std::string completion() {
  std::string out =
      "# bash completion for lumotuuri(1), made by the build from the program's\n"
      "# table of options (src/program/help.cpp, tools/manual).\n"
      "_lumotuuri() {\n"
      "  local cur prev words cword split\n"
      "  _init_completion -s || return\n"
      "\n"
      "  case $prev in\n";
  // One case for each way of completing, naming all its options.
  std::vector<std::pair<std::string, std::string>> cases;  // completion, "--a|--b"
  for (const OptionHelp& o : frontend::option_help()) {
    if (!o.value) continue;
    std::string how = value_completion(o), name = std::string("--") + o.name;
    auto same =
        std::find_if(cases.begin(), cases.end(), [&](const auto& c) { return c.first == how; });
    if (same == cases.end())
      cases.push_back({how, name});
    else
      same->second += "|" + name;
  }
  for (const auto& [how, names] : cases)
    out += "    " + names + ") " + (how.empty() ? "" : how + "; ") + "return ;;\n";
  out +=
      "  esac\n"
      "  $split && return\n"
      "\n"
      "  if [[ $cur == -* ]]; then\n"
      "    COMPREPLY=($(compgen -W '";
  bool first = true;
  for (const OptionHelp& o : frontend::option_help()) {
    out += first ? "" : " ";
    first = false;
    if (o.short_name) out += std::string("-") + o.short_name + " ";
    out += std::string("--") + o.name + (o.value ? "=" : "");
  }
  out +=
      "' -- \"$cur\"))\n"
      "    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace\n"
      "    return\n"
      "  fi\n"
      "  # The show's argument: n (no sound) or a (the music).\n"
      "  COMPREPLY=($(compgen -W 'n a' -- \"$cur\"))\n"
      "}\n"
      "complete -F _lumotuuri lumotuuri\n";
  return out;
}

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return bool(out);
}

int fail(const std::string& why) {
  std::fprintf(stderr, "manual: %s\n", why.c_str());
  return 1;
}

// A table cell's text in Markdown: the bars that would end the cell
// escaped.
std::string markdown_cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// The README's tables, in Markdown.
std::string keys_table() {
  std::string out = "| where | keys | what they do |\n|---|---|---|\n";
  for (const KeyHelp& k : frontend::key_help())
    out += "| " + std::string(k.where) + " | " + markdown_cell(k.keys) + " | " +
           markdown_cell(k.does) + " |\n";
  return out;
}

std::string options_table() {
  std::string out = "| option | what it does |\n|---|---|\n";
  for (const OptionHelp& o : frontend::option_help()) {
    std::string label;
    if (o.short_name) label = std::string("`-") + o.short_name + "`, ";
    label += "`--" + std::string(o.name) + (o.value ? std::string("=") + o.value : "") + "`";
    out += "| " + markdown_cell(label) + " | " + markdown_cell(o.help) + " |\n";
  }
  return out;
}

// readme with the text between the lines "<!-- NAME -->" and
// "<!-- /NAME -->" replaced by table; false when the markers are missing.
bool replace_between(std::string& readme, const std::string& name, const std::string& table) {
  std::string open = "<!-- " + name + " -->\n", close = "<!-- /" + name + " -->";
  std::size_t a = readme.find(open);
  if (a == std::string::npos) return false;
  a += open.size();
  std::size_t b = readme.find(close, a);
  if (b == std::string::npos) return false;
  readme.replace(a, b - a, table);
  return true;
}

// `manual readme` and `manual readme-check`.
int readme(const char* path, bool check) {
  std::string text;
  if (!read_file(path, text)) return fail(std::string("cannot read ") + path);
  std::string made = text;
  if (!replace_between(made, "keys", keys_table()) ||
      !replace_between(made, "options", options_table()))
    return fail(std::string(path) + " has no <!-- keys --> or <!-- options --> table");
  if (check) {
    if (made == text) return 0;
    return fail(std::string(path) +
                "'s tables of keys and options are not the program's: make them anew with "
                "`manual readme " +
                path + "`");
  }
  if (!write_file(path, made)) return fail(std::string("cannot write ") + path);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "readme") == 0) return readme(argv[2], false);
  if (argc == 3 && std::strcmp(argv[1], "readme-check") == 0) return readme(argv[2], true);
  if (argc == 3 && std::strcmp(argv[1], "completion") == 0) {
    if (!write_file(argv[2], completion())) return fail(std::string("cannot write ") + argv[2]);
    return 0;
  }
  if (argc < 4 || std::strcmp(argv[1], "page") != 0) {
    std::fprintf(stderr,
                 "usage: manual page TEMPLATE OUT NAME=VALUE...\n"
                 "       manual completion OUT\n"
                 "       manual readme FILE\n"
                 "       manual readme-check FILE\n");
    return 2;
  }
  std::map<std::string, std::string> values;
  for (int i = 4; i < argc; ++i) {
    const char* eq = std::strchr(argv[i], '=');
    if (!eq || eq == argv[i]) return fail(std::string("not NAME=VALUE: ") + argv[i]);
    values[std::string(argv[i], size_t(eq - argv[i]))] = eq + 1;
  }
  std::string text, page, error;
  if (!read_file(argv[2], text)) return fail(std::string("cannot read ") + argv[2]);
  if (!fill(text, values, page, error)) return fail(error);
  if (!write_file(argv[3], page)) return fail(std::string("cannot write ") + argv[3]);
  return 0;
}
