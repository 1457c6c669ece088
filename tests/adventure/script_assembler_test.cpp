/*
 * Checks the assembler in both directions: source text to script image, image to text, and that
 * text back to the same image. Asm turns source into bytes for most tests, and ExpectRoundTrip
 * takes such bytes through the disassembler and back. Byte lists and opcode numbers written out by
 * hand catch a mistake that both directions share and a round trip would hide. The last tests run
 * the built command-line tools on files in a temporary directory and compare their output with
 * Asm's.
 */
#include "adventure/script/script_assembler.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adventure/script/script_engine.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/random.h"
#include "support/test_support.h"

namespace {

std::vector<uint8_t> Asm(const std::string& source) {
  std::vector<uint8_t> bin;
  std::string error;
  // ADD_FAILURE records the error but does not stop the test, so the caller may get back an
  // incomplete image.
  if (!ScriptAssembler::Assemble(source, &bin, &error)) ADD_FAILURE() << error << "\n" << source;
  return bin;
}

// Disassembles and assembles again; the bytes must come back unchanged.
void ExpectRoundTrip(const std::vector<uint8_t>& bin) {
  std::string text, error;
  // A failed ASSERT leaves only this helper; a caller's loop goes on to its next case, which
  // SCOPED_TRACE names.
  ASSERT_TRUE(ScriptAssembler::Disassemble(bin.data(), bin.size(), &text, &error)) << error;
  std::vector<uint8_t> again;
  ASSERT_TRUE(ScriptAssembler::Assemble(text, &again, &error)) << error << "\n" << text;
  EXPECT_EQ(again, bin) << text;
}

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(ScriptAssembler, WritesTheFileLayoutByteForByte) {
  // The fourth header word is the code size: 9 + 6 + 8 + 6 + 6 = 35. Using label 1 makes two
  // entries, and the undefined 0 is stored as -1. An instruction is a 16-bit opcode and a 32-bit
  // operand, low byte first; for push.s the operand counts the text bytes that follow. sys 83 is
  // 1024 + 83 = 1107, or 0x0453.
  std::vector<uint8_t> bin = Asm(R"(
    ; a comment; with "quotes"
    .magic 7
    .locals 2
    .label 1
    top:  push.s "ab"    ; the NUL is counted
          callfile "C"
          sys 83, 2
          jmp top
  )");
  // clang-format off
  std::vector<uint8_t> expected = Bytes({
      7, 0, 0, 0,  2, 0, 0, 0,  2, 0, 0, 0,  35, 0, 0, 0,  // header
      0xff, 0xff, 0xff, 0xff,  0, 0, 0, 0,                 // labels: 0 undefined, 1 at 0
      11, 0, 3, 0, 0, 0, 'a', 'b', 0,                      // push.s
      9, 0, 0, 0, 0, 0,  11, 0, 2, 0, 0, 0, 'C', 0,        // callfile
      0x53, 0x04, 2, 0, 0, 0,                              // sys 83, 2
      5, 0, 0, 0, 0, 0,                                    // jmp 0
  });
  // clang-format on
  EXPECT_EQ(bin, expected);
}

TEST(ScriptAssembler, EveryMnemonicHasItsOpcode) {
  struct Case {
    const char* source;
    uint16_t op;
    int32_t operand;
  };
  // push with a number gives the same opcode as push.i, and 0xffffffff becomes -1. sys adds 1024
  // to the command number, so 210 becomes 1234.
  const Case cases[] = {
      {"nop", 0, 0},
      {"end", 2, 0},
      {"call", 3, 0},
      {"ret", 4, 0},
      {"jmp 12", 5, 12},
      {"jz -6", 6, -6},
      {"jnz 0x10", 7, 16},
      {"clear", 8, 0},
      {"push.i -5", 12, -5},
      {"push 0xffffffff", 12, -1},
      {"local 3", 13, 3},
      {"global", 14, 0},
      {"assign", 15, 0},
      {"sub", 16, 0},
      {"not", 17, 0},
      {"mul", 18, 0},
      {"div", 19, 0},
      {"mod", 20, 0},
      {"add", 21, 0},
      {"inc", 23, 0},
      {"dec", 24, 0},
      {"shl", 25, 0},
      {"sar", 26, 0},
      {"lt", 27, 0},
      {"le", 28, 0},
      {"gt", 29, 0},
      {"ge", 30, 0},
      {"eq", 31, 0},
      {"ne", 32, 0},
      {"and", 33, 0},
      {"xor", 35, 0},
      {"or", 36, 0},
      {"sys 0", 1024, 0},
      {"SYS 210, 64", 1234, 64},
      {"op 22", 22, 0},
      {"op 65535, -2", 65535, -2},
      {".equ CMD, 83\n .equ N, 3\n sys CMD, N", 1107, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<uint8_t> bin = Asm(c.source);
    // 16 header bytes and one 6-byte instruction, with no label table between. The ASSERT ends the
    // test before a short image is indexed.
    ASSERT_EQ(bin.size(), SCRIPT_HEADER_SIZE + 6);
    EXPECT_EQ(GetLe16(&bin[16]), c.op);
    EXPECT_EQ(GetLeS32(&bin[18]), c.operand);
  }
}

TEST(ScriptAssembler, CountsDefaultFromWhatTheSourceUses) {
  // A count is the highest index used plus one: local 4 gives 5 locals and label 2 gives 3 labels.
  // The later local 1 does not lower it.
  std::vector<uint8_t> bin = Asm("local 4\n .label 2\n local 1");
  EXPECT_EQ(bin[4], 5);  // locals
  EXPECT_EQ(bin[8], 3);  // labels
  EXPECT_EQ(Asm("")[12], 0);
  EXPECT_EQ(Asm("").size(), SCRIPT_HEADER_SIZE);
}

TEST(ScriptAssembler, TextIsWrittenInShiftJis) {
  // "テキスト表示" ("表" has a backslash as its second byte)
  std::vector<uint8_t> bin = Asm("push.s \"テキスト表示\\n\\x81\\0\"");
  // There are no labels, so code starts right after the header. The count of 16 is twelve bytes
  // for six characters, then the newline, 0x81, the written zero and the closing NUL.
  std::vector<uint8_t> code(bin.begin() + 16, bin.end());
  // clang-format off
  std::vector<uint8_t> expected = Bytes({
      11, 0, 16, 0, 0, 0,
      0x83, 0x65, 0x83, 0x4c, 0x83, 0x58, 0x83, 0x67, 0x95, 0x5c, 0x8e, 0xa6,
      '\n', 0x81, 0, 0});
  // clang-format on
  EXPECT_EQ(code, expected);
}

TEST(ScriptAssembler, ErrorsNameTheLine) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  // Lines count from 1, blank ones included. Several limits are tried just past the edge: sys
  // 64512 would make opcode 1024 + 64512 = 65536, one more than 16 bits hold, and .labels 2 allows
  // only 0 and 1.
  const Case cases[] = {
      {"nop\n frob 3", 2, "unknown instruction frob"},
      {"jmp nowhere", 1, "undefined code label nowhere"},
      {"a: nop\n a: nop", 2, "defined twice"},
      {".label 1\n .label 1", 2, "defined twice"},
      {"push.i 12x", 1, "not a number"},
      {"push 0x100000000", 1, "not a number"},
      {"push.s \"abc", 1, "no closing"},
      {"push.s \"a\\qb\"", 1, "unknown escape"},
      {"push.s 5", 1, "takes a string"},
      {"push.i \"5\"", 1, "takes a number"},
      {".labels 2\n\n .label 2", 3, "past .labels"},
      {"sys 1, 65", 1, "argument count out of range"},
      {"sys 64512", 1, "command number out of range"},
      {"op 65536", 1, "opcode out of range"},
      {"add 1", 1, "expected 0 operands"},
      {"sys", 1, "expected 1 to 2 operands"},
      {"push.s \"😀\"", 1, "no Shift-JIS form"},
      {"callfile \"\"", 1, "file name"},
      {".bytes 1 2", 1, "hex bytes"},
      {".locals -1", 1, "local count out of range"},
      {".frob", 1, "unknown directive"},
      {"\n\n  push.s \"a\", \"b\"", 3, "expected 1 operand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::vector<uint8_t> bin;
    std::string error;
    int line = 0;
    EXPECT_FALSE(ScriptAssembler::Assemble(c.source, &bin, &error, &line));
    EXPECT_EQ(line, c.line);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // rfind from position 0 can match only at the start, so the message must open with the line
    // prefix.
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << error;
  }
}

TEST(ScriptAssembler, DisassemblyAssemblesToTheSameBytes) {
  // op and .bytes build images that push.s would not write, such as opcode 11 with count 3 and no
  // closing NUL, a negative count, or a count larger than the bytes left. The disassembler needs a
  // text form that keeps these exact.
  const char* sources[] = {
      "",
      "sys 1",
      R"(.magic -3
         .locals 4
         .labels 6
         .label 0
         .label 5
         top: local 0
              push 3
              lt
              jz done
              push.s "テキスト表示 \"quoted\" \\ end"
              push.s "tab\tnul\0\x7f\xff\x81"
              sys 83, 2
              clear
              push.i 1
              call
              callfile "Sub.bin"
              jmp top
         done: end
         .label 1
              ret
         .label 3)",
      ".label 2, 7\n .label 3, -9\n .label 4, 1000\n jmp 3\n jz -1\n jnz 99999\n nop\n nop",
      "op 11, 3\n .bytes 61 62 63\n op 11, 0\n op 11, -4\n op 11, 99",
      "op 9, 1\n op 11, 2\n .bytes 41 00\n op 9\n op 12, 3\n .bytes 41 42 00",
      "op 9\n op 11, 1\n .bytes 00\n op 9\n op 11, 2\n .bytes 41 41",
      "nop\n op 9\n .bytes 0b 00 03",
      "sys 5\n .bytes 01 02 03 04 05",
      "op 1, 5\n op 10\n op 22\n op 34, 1\n op 37\n op 0, 7\n op 1030, -1\n op 1031, 65",
      "end\n .tail 00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 01",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    ExpectRoundTrip(Asm(source));
  }
}

TEST(ScriptAssembler, DisassemblyKeepsHostileImagesExact) {
  // Label entries in the middle of strings and instructions, string counts
  // past the code, text that is not valid Shift-JIS.
  ScriptImage image;
  image.header_word = 0x7fffffff;
  image.local_count = 0;
  // The first instruction takes bytes 0 to 5 and its text 6 to 10, so entry 3 points inside the
  // instruction and 9 inside the text. 31 falls within the last instruction, which starts at 27
  // and whose count bytes 0x10 0x27 make 10000 with one byte left.
  image.labels = {-1, 3, 0, 9, -2, 31};
  image.code = Bytes({11, 0, 5,    0,    0, 0, 0x80, 0x81, 0xa0, 0xfd, 0,  // bad Shift-JIS text
                      11, 0, 4,    0,    0, 0, 0x82, 0xa0, 0x82, 0,        // "あ" with its NUL
                      5,  0, 13,   0,    0, 0,                             // jmp into a string
                      11, 0, 0x10, 0x27, 0, 0, 'z'});                      // count past the end
  ExpectRoundTrip(ScriptAssembler::Write(image));

  // Random code under every label layout: whatever the bytes, the text form
  // assembles back to them.
  GameSrand(12345);
  for (int round = 0; round < 300; ++round) {
    ScriptImage r;
    r.header_word = GameRand() - 16384;
    r.local_count = GameRand() % 8;
    int labels = GameRand() % 5;
    size_t size = static_cast<size_t>(GameRand() % 80);
    for (size_t i = 0; i < size; ++i) {
      int pick = GameRand() % 10;
      // Mostly small opcodes and counts, so that strings and calls appear.
      r.code.push_back(static_cast<uint8_t>(pick < 4 ? GameRand() % 16 : GameRand() % 256));
    }
    // For a non-negative GameRand the entries run from -10 to 89 while the code has at most 79
    // bytes, so labels can fall before, inside or past it.
    for (int i = 0; i < labels; ++i) r.labels.push_back(GameRand() % 100 - 10);
    if (GameRand() % 4 == 0) r.tail.push_back(static_cast<uint8_t>(GameRand()));
    SCOPED_TRACE(round);
    ExpectRoundTrip(ScriptAssembler::Write(r));
  }
}

TEST(ScriptAssembler, DisassemblyRefusesWhatTheLoaderRefuses) {
  std::vector<uint8_t> bin = Asm("sys 1");
  std::string text, error;
  // 15 is one byte short of the header; the next call cuts off the last byte of code that the
  // header still counts.
  EXPECT_FALSE(ScriptAssembler::Disassemble(bin.data(), 15, &text, &error));
  EXPECT_FALSE(ScriptAssembler::Disassemble(bin.data(), bin.size() - 1, &text, &error));
  EXPECT_FALSE(error.empty());
}

TEST(ScriptAssembler, DisassemblyNamesJumpTargetsAndLabels) {
  std::vector<uint8_t> bin = Asm(".label 0\n top: sys 1\n jmp top\n .label 1\n end");
  std::string text, error;
  ASSERT_TRUE(ScriptAssembler::Disassemble(bin.data(), bin.size(), &text, &error));
  // The jump target gets a name, written after the label at the same place; label 1 has no jump to
  // it and so gets none. The count left out of sys 1 is written as 0.
  EXPECT_NE(text.find(".label 0\nL0:\n    sys 1, 0"), std::string::npos) << text;
  EXPECT_NE(text.find("jmp L0"), std::string::npos) << text;
  EXPECT_NE(text.find(".label 1\n    end"), std::string::npos) << text;
}

// The command-line tools, run as built.
class ScriptTools : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = tvo_test::MakeTempDir("script-tools"); }
  // Standard error is merged into the result so that messages can be checked. The command goes to
  // a shell unquoted, so its paths must hold no spaces. Status is -1 if the tool did not exit
  // normally; if popen fails it is left alone, so tests start it at -1.
  std::string Run(const std::string& command, int* status) {
    std::string out;
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    int rc = ::pclose(p);
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
  }
  void Write(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // tool opens the file.
    std::ofstream(path, std::ios::binary) << text;
  }
  // A missing file reads as an empty string, the same as an empty one.
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  const std::string asm_ = std::string(TVO_BINARY_DIR) + "/tvo-asm";
  const std::string disasm_ = std::string(TVO_BINARY_DIR) + "/tvo-disasm";
};

TEST_F(ScriptTools, AssembleDisassembleAndAssembleAgain) {
  const std::string source = ".label 0\n push \"メッセージ\"\n sys 83, 1\n clear\n end\n";
  Write(dir_ + "/a.asm", source);
  int status = -1;
  Run(asm_ + " " + dir_ + "/a.asm -o " + dir_ + "/a.bin", &status);
  ASSERT_EQ(status, 0);
  std::vector<uint8_t> expected = Asm(source);
  std::string bin = Read(dir_ + "/a.bin");
  EXPECT_EQ(std::vector<uint8_t>(bin.begin(), bin.end()), expected);

  // The captured output becomes the second source as it stands, so anything extra the tool printed
  // would end up in b.asm.
  std::string text = Run(disasm_ + " " + dir_ + "/a.bin", &status);
  ASSERT_EQ(status, 0);
  Write(dir_ + "/b.asm", text);
  Run(asm_ + " " + dir_ + "/b.asm -o " + dir_ + "/b.bin", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Read(dir_ + "/b.bin"), bin);
}

TEST_F(ScriptTools, ErrorsNameTheFileAndLineAndExitWithOne) {
  Write(dir_ + "/bad.asm", "nop\n\n jmp nowhere\n");
  int status = -1;
  std::string out = Run(asm_ + " " + dir_ + "/bad.asm -o " + dir_ + "/bad.bin", &status);
  EXPECT_EQ(status, 1);
  // The tool puts the file name and line number in front, where the library's own message starts
  // with the word line. The 3 shows that the blank line is counted.
  EXPECT_NE(out.find(dir_ + "/bad.asm:3: undefined code label nowhere"), std::string::npos) << out;
  EXPECT_TRUE(Read(dir_ + "/bad.bin").empty());

  Write(dir_ + "/short.bin", "0123");
  out = Run(disasm_ + " " + dir_ + "/short.bin", &status);
  EXPECT_EQ(status, 1);
  Run(asm_ + " --help", &status);
  EXPECT_EQ(status, 0);
  Run(asm_, &status);
  EXPECT_EQ(status, 1);
}

}  // namespace
