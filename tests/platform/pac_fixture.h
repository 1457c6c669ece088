// PAC files for tests, written by the tools' own PAC writer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/pac_writer.h"

namespace tvo_test {

// Writes a PAC of the members, all by one method, at a game path.
inline void WritePacFile(const std::string& path, uint32_t method,
                         const std::vector<pac_writer::Member>& members) {
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_TRUE(pac_writer::BuildPac(method, members, &out, &error)) << error;
  ASSERT_TRUE(host::WriteFileAtomic(path, out.data(), out.size())) << path;
}

}  // namespace tvo_test
