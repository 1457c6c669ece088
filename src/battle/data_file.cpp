/*
 * Moves whole data files between memory and disk through the host layer, and treats failures by
 * their cause: a failed save is reported, while a failed creation is only traced.
 */
#include "battle/data_file.h"

#include "host/files.h"
#include "platform/shell/util.h"

DataFileRead ReadDataFile(const std::string& path, std::vector<uint8_t>* out) {
  if (host::ReadWholeFile(path, out)) return DATA_FILE_READ;
  // Existence is asked only after the read failed, which tells an absent file from an unreadable
  // one.
  return host::FileExists(path) ? DATA_FILE_UNREADABLE : DATA_FILE_MISSING;
}

void TraceDamagedDataFile(const std::string& path) {
  // "%s を読めません（壊れています）"
  DebugTrace(
      "%s \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1\x81i\x89\xf3\x82\xea\x82\xc4\x82\xa2"
      "\x82\xdc\x82\xb7\x81j",
      path.c_str());
}

int32_t SaveDataFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  int error = 0;
  if (host::WriteFileAtomic(path, bytes.data(), bytes.size(), &error)) return 1;
  ReportWriteFailure(path, error);
  return 0;
}

void CreateMissingDataFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (host::WriteFileAtomic(path, bytes.data(), bytes.size())) return;
  // "%s を作れません"
  DebugTrace("%s \x82\xf0\x8d\xec\x82\xea\x82\xdc\x82\xb9\x82\xf1", path.c_str());
}
