// tvo-pac: lists, extracts and creates the game's PAC archives.
//   tvo-pac list ARCHIVE
//   tvo-pac extract ARCHIVE OUTDIR [NAME...]
//   tvo-pac create --method N ARCHIVE INDIR
// Member names are Shift-JIS inside archives and UTF-8 on the command line
// and on disk. Errors are one line on standard error and exit status 1.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/files.h"
#include "host/text.h"
#include "lib/usage.h"
#include "platform/formats/archive.h"
#include "platform/formats/pac_writer.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "tvo-pac: %s\n", message.c_str());
  std::exit(1);
}

const char kUsage[] =
    "usage: tvo-pac list ARCHIVE                       name, method and sizes of each member\n"
    "       tvo-pac extract ARCHIVE OUTDIR [NAME...]   write the members (or those named)\n"
    "       tvo-pac create --method N ARCHIVE INDIR    pack every file of INDIR\n"
    "  --method N  0 stored, 1 LZSS, 2 Huffman\n"
    "example: tvo-pac extract Script.pac script-files\n";

[[noreturn]] void Usage() {
  UsageError(kUsage);
}

// Returns only with a fully usable archive in fs; every failure ends the program, so callers go on
// without a check of their own.
void Mount(ArchiveFileSystem* fs, const std::string& path) {
  if (!host::FileExists(path)) Fail("cannot open " + path);
  // A successful mount is not enough: an archive whose directory had to leave entries out is
  // refused too, so list and extract never work on a partial set.
  if (!fs->MountPac(path) || fs->LeftOutEntries() > 0) {
    Fail(path + ": not a PAC archive, or truncated or damaged");
  }
}

// A member name as a file name of the output folder: never a path.
std::string OutputName(const std::string& member) {
  std::string name = host::SjisToUtf8(member);
  // The test runs on the UTF-8 form because a Shift-JIS character may hold 0x5C, the backslash, as
  // its second byte: 0x95 0x5C is one kanji and would be refused if the raw name were searched.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
    Fail("member name is not a plain file name: " + name);
  return name;
}

int List(const std::string& archive) {
  ArchiveFileSystem fs;
  Mount(&fs, archive);
  // The walk's position is kept inside fs, so only one walk can run on it at a time.
  for (const ArchiveEntry* e = fs.FirstEntry(); e; e = fs.NextEntry()) {
    std::printf("%s\t%u\t%u\t%u\n", host::SjisToUtf8(e->name).c_str(), e->method, e->unpacked_size,
                e->packed_size);
  }
  return 0;
}

int Extract(const std::string& archive, const std::string& outdir,
            const std::vector<std::string>& names) {
  ArchiveFileSystem fs;
  Mount(&fs, archive);
  // The entries a game lookup would find: the first of each name.
  std::vector<const ArchiveEntry*> chosen;
  if (names.empty()) {
    // The walk is finished before the first Find, so no lookup comes between FirstEntry and
    // NextEntry.
    std::vector<const ArchiveEntry*> all;
    for (const ArchiveEntry* e = fs.FirstEntry(); e; e = fs.NextEntry()) all.push_back(e);
    for (const ArchiveEntry* e : all) {
      // Compares entries by address: with two members of one name, Find gives the first for both,
      // so the second drops out and cannot overwrite the first one's file.
      if (fs.Find(e->name) == e) chosen.push_back(e);
    }
  } else {
    for (const std::string& n : names) {
      // All names are resolved before the output folder is made, so an unknown name stops the run
      // with nothing written.
      const ArchiveEntry* e = fs.Find(host::Utf8ToSjis(n));
      if (!e) Fail("no member " + n + " in " + archive);
      chosen.push_back(e);
    }
  }
  if (!host::IsDirectory(outdir) && !host::CreateDirectory(outdir))
    Fail("cannot create folder " + outdir);
  std::vector<uint8_t> data;
  for (const ArchiveEntry* e : chosen) {
    std::string file = OutputName(e->name);
    data.assign(e->unpacked_size, 0);
    bool whole = false;
    // Both the result and the whole flag must be true. Members written before a damaged one stay
    // in the folder.
    if (!fs.ReadEntry(e, data.data(), e->unpacked_size, &whole) || !whole)
      Fail(archive + ": member " + file + " is damaged");
    if (!host::WriteFileAtomic(outdir + "/" + file, data.data(), data.size()))
      Fail("cannot write " + outdir + "/" + file);
  }
  return 0;
}

int Create(const std::string& method_text, const std::string& archive, const std::string& indir) {
  // Compares the full text, so "" and "01" are refused and the first character is certain to be a
  // digit: "2" gives '2' - '0' = 2.
  if (method_text != "0" && method_text != "1" && method_text != "2")
    Fail("method must be 0, 1 or 2");
  uint32_t method = static_cast<uint32_t>(method_text[0] - '0');
  ArchiveFileSystem folder;
  if (!folder.AddDirectory(indir)) Fail("cannot read folder " + indir);
  std::vector<const ArchiveEntry*> files;
  for (const ArchiveEntry* e = folder.FirstEntry(); e; e = folder.NextEntry()) files.push_back(e);
  std::vector<pac_writer::Member> members;
  for (const ArchiveEntry* e : files) {
    pac_writer::Member m;
    // Folder entries already carry Shift-JIS names, as the archive needs, so the name is copied
    // unconverted.
    m.name = e->name;
    m.data.resize(e->unpacked_size);
    if (!folder.ReadEntry(e, m.data.data(), e->unpacked_size))
      Fail("cannot read " + host::SjisToUtf8(e->name));
    members.push_back(std::move(m));
  }
  std::vector<uint8_t> out;
  std::string error;
  // The archive is built wholly in memory, so a failure up to here leaves an existing ARCHIVE
  // untouched.
  if (!pac_writer::BuildPac(method, members, &out, &error)) Fail(error);
  if (!host::WriteFileAtomic(archive, out.data(), out.size())) Fail("cannot write " + archive);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  HandleHelp(argc, argv, kUsage);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage();
  const std::string& command = args[0];
  if (command == "list" && args.size() == 2) return List(args[1]);
  // With exactly three arguments the name list is empty, which Extract takes as all members.
  if (command == "extract" && args.size() >= 3)
    return Extract(args[1], args[2], std::vector<std::string>(args.begin() + 3, args.end()));
  if (command == "create" && args.size() == 5 && args[1] == "--method")
    return Create(args[2], args[3], args[4]);
  // Reached by an unknown command and also by a known one with the wrong number of arguments.
  Usage();
}
