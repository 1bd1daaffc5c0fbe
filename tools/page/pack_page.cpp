// pack_page - one self-contained HTML file from a template and its parts.
//
//   pack_page TEMPLATE OUT KIND:NAME=FILE...
//
// Every "@@NAME@@" in the template is replaced with the file's contents:
// KIND "text" puts the file in as it is (a script), "base64" as base64
// (RFC 4648, no line breaks: the module's bytes for atob).  A text part may
// not contain "</script" (it would end its script element), every part
// must be used and every marker must have a part; anything else is an
// error (exit status 1, one line on standard error, nothing written).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                 uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += digits[(v >> (6 * k)) & 63];
  }
  std::size_t left = bytes.size() - i;
  if (left > 0) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (left == 2) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += left == 2 ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

int fail(const std::string& message) {
  std::fprintf(stderr, "pack_page: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: pack_page TEMPLATE OUT KIND:NAME=FILE...");
  std::string page;
  if (!read_file(argv[1], page)) return fail(std::string("cannot read ") + argv[1]);

  std::map<std::string, std::string> parts;
  for (int a = 3; a < argc; ++a) {
    std::string arg = argv[a];
    std::size_t colon = arg.find(':'), equals = arg.find('=');
    if (colon == std::string::npos || equals == std::string::npos || equals < colon)
      return fail("not KIND:NAME=FILE: " + arg);
    std::string kind = arg.substr(0, colon), name = arg.substr(colon + 1, equals - colon - 1);
    std::string file = arg.substr(equals + 1), contents;
    if (!read_file(file, contents)) return fail("cannot read " + file);
    if (kind == "text") {
      if (contents.find("</script") != std::string::npos) return fail(file + " contains </script");
      parts[name] = contents;
    } else if (kind == "base64") {
      parts[name] = base64(contents);
    } else {
      return fail("unknown kind " + kind);
    }
  }

  std::ostringstream out;
  std::map<std::string, bool> used;
  for (std::size_t at = 0;;) {
    std::size_t open = page.find("@@", at);
    if (open == std::string::npos) {
      out << page.substr(at);
      break;
    }
    std::size_t close = page.find("@@", open + 2);
    if (close == std::string::npos) return fail("unclosed @@ in the template");
    std::string name = page.substr(open + 2, close - open - 2);
    auto part = parts.find(name);
    if (part == parts.end()) return fail("no part for @@" + name + "@@");
    out << page.substr(at, open - at) << part->second;
    used[name] = true;
    at = close + 2;
  }
  for (const auto& [name, contents] : parts)
    if (!used.count(name)) return fail("part " + name + " is not used by the template");

  std::string result = out.str();
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  if (!file.write(result.data(), std::streamsize(result.size())) || !file.flush())
    return fail(std::string("cannot write ") + argv[2]);
  return 0;
}
