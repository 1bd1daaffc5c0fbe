// The tables of options and keys, and --help printed from them.
#include "program/help.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "program/options.h"

namespace {

// The table and the parser know the same options, and a one-letter form
// in the table is one the parser takes.
TEST(Help, EveryOptionOfTheParserHasItsRowAndNoOther) {
  std::set<std::string> parser, table;
  for (const std::string& name : frontend::option_names()) parser.insert(name);
  for (const frontend::OptionHelp& o : frontend::option_help()) {
    EXPECT_TRUE(table.insert(o.name).second) << "two rows for --" << o.name;
    EXPECT_EQ(o.value == nullptr, o.kind == frontend::ValueKind::None) << o.name;
    bool words = o.kind == frontend::ValueKind::Words, file = o.kind == frontend::ValueKind::File;
    EXPECT_TRUE(o.choices == nullptr || words || file) << o.name;
    EXPECT_TRUE(o.choices != nullptr || !words) << o.name;
    if (o.short_name) {
      std::string flag = std::string("-") + o.short_name;
      const char* argv[] = {"lumotuuri", flag.c_str()};
      frontend::Options options;
      std::string error;
      EXPECT_TRUE(frontend::parse_options(2, argv, options, error)) << flag << ": " << error;
    }
  }
  EXPECT_EQ(table, parser);
}

// Every option and every key is in --help, whose lines fit 79 columns;
// the keys of one place are named once.
TEST(Help, UsageListsEveryOptionAndKeyWithinTheWidth) {
  std::string usage = frontend::usage_text();
  EXPECT_EQ(usage.rfind("Usage: lumotuuri [OPTIONS] [n|a]\n", 0), 0u);
  std::istringstream lines(usage);
  std::string line;
  while (std::getline(lines, line)) EXPECT_LE(line.size(), 79u) << line;
  for (const frontend::OptionHelp& o : frontend::option_help()) {
    std::string label = std::string("  ") +
                        (o.short_name ? std::string("-") + o.short_name + ", " : "") + "--" +
                        o.name + (o.value ? std::string("=") + o.value : "");
    EXPECT_NE(usage.find("\n" + label + " "), std::string::npos) << label;
  }
  std::size_t keys = usage.find("\nKeys:\n");
  ASSERT_NE(keys, std::string::npos);
  std::string where;
  for (const frontend::KeyHelp& k : frontend::key_help()) {
    std::size_t at = usage.find(k.keys, keys);
    EXPECT_NE(at, std::string::npos) << k.keys;
    EXPECT_NE(usage.find(k.does, at), std::string::npos) << k.does;
    if (where != k.where) {
      EXPECT_NE(usage.find("\n  " + std::string(k.where) + " ", keys), std::string::npos)
          << k.where;
      where = k.where;
    }
  }
  // "Tune player" stands once, before its first key only.
  std::size_t first = usage.find("Tune player", keys);
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(usage.find("Tune player", first + 1), std::string::npos);
}

}  // namespace
