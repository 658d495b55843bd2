/*
 * Checks the paths a parsed configuration names and loads identify data into it. The trace
 * directory comes first, then each socket that is not empty, and the first fault stops the pass.
 * Only the line and message are set here; the fault's file is left to the caller.
 */
#include "bayfiles.h"

#include <filesystem>

#include "textfiles.h"

namespace cardbay {
namespace {

// The directory of a file exists ("" stands for the current directory).
bool DirectoryOfExists(const std::string& path, std::string* directory) {
  *directory = std::filesystem::path(path).parent_path().string();
  // With an error code, is_directory reports trouble as false instead of throwing.
  std::error_code code;
  return directory->empty() || std::filesystem::is_directory(*directory, code);
}

bool Fail(BayFault* fault, int line, const std::string& message) {
  fault->line = line;
  fault->message = message;
  return false;
}

}  // namespace

bool LoadBayFiles(BayConfig* config, BayFault* fault) {
  std::string directory;
  const ServicesConfig& services = config->services;
  if (!services.trace.empty() && !DirectoryOfExists(services.trace, &directory)) {
    return Fail(fault, services.traceLine, "trace directory '" + directory + "' does not exist");
  }
  for (auto& [number, socket] : config->sockets) {
    // An empty socket may name files that do not exist.
    if (socket.card == CardKind::Empty) continue;
    if (!DirectoryOfExists(socket.image, &directory)) {
      return Fail(fault, socket.LineOf("image"),
                  "image directory '" + directory + "' does not exist");
    }
    if (socket.identifyDataFile.empty()) continue;
    std::string data, error;
    int line = socket.LineOf("identify_data");
    if (!ReadTextFile(socket.identifyDataFile, &data, &error)) {
      return Fail(fault, line,
                  "identify_data '" + socket.identifyDataFile + "' cannot be read: " + error);
    }
    // The size must match exactly, as the loop below copies that many bytes into a fixed array.
    if (data.size() != IDENTIFY_DATA_SIZE) {
      return Fail(fault, line,
                  "identify_data '" + socket.identifyDataFile + "' holds " +
                      std::to_string(data.size()) + " bytes, not " +
                      std::to_string(IDENTIFY_DATA_SIZE));
    }
    for (size_t i = 0; i < IDENTIFY_DATA_SIZE; ++i) {
      socket.identifyData[i] = static_cast<uint8_t>(data[i]);
    }
  }
  return true;
}

}  // namespace cardbay
