/*
 * Builds a Bay in a fixed order: configuration, the files it names, state, then card images. Each
 * step returns false at its first fault, and LoadBay then gives null. The fault's file is updated
 * between steps so that the report names the right one.
 */
#include "bayloader.h"

#include <cstdlib>
#include <filesystem>

#include "bayfile.h"
#include "bayfiles.h"
#include "bayvalidation.h"
#include "defaultbay.h"
#include "textfiles.h"

namespace cardbay {
namespace {

bool LoadBayFile(const std::string& path, BayConfig* config, BayFault* fault) {
  fault->file = path;
  std::string text, error;
  if (!ReadTextFile(path, &text, &error)) {
    fault->message = "cannot be read: " + error;
    return false;
  }
  config->name = path;
  config->stateFile = path + ".state";
  std::string base = std::filesystem::path(path).parent_path().string();
  return ParseBayText(text, base, config, fault) && ValidateBay(*config, fault);
}

bool LoadState(const std::string& path, BayState* state, BayFault* fault) {
  std::error_code code;
  // A missing state file is no fault: the defaults of BayState stay.
  if (!std::filesystem::exists(path, code)) return true;
  fault->file = path;
  std::string text, error;
  if (!ReadTextFile(path, &text, &error)) {
    fault->message = "cannot be read: " + error;
    return false;
  }
  return ParseStateText(text, state, fault);
}

}  // namespace

std::unique_ptr<Bay> LoadBay(BayFault* fault) {
  BayConfig config;
  const char* named = std::getenv("CARDBAY");
  bool loaded =
      named && named[0] ? LoadBayFile(named, &config, fault) : MakeDefaultBay(&config, fault);
  if (!loaded) return nullptr;
  fault->file = config.name;
  if (!LoadBayFiles(&config, fault)) return nullptr;
  BayState state;
  if (!LoadState(config.stateFile, &state, fault)) return nullptr;
  auto bay = std::make_unique<Bay>(std::move(config), std::move(state));
  // LoadState may have set the state file's path, and config was moved from, so the name comes
  // from the bay.
  fault->file = bay->Config().name;
  if (!bay->OpenImages(fault)) return nullptr;
  return bay;
}

}  // namespace cardbay
