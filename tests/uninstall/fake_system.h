#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "uninstall/removal.h"
#include "uninstall/system.h"

namespace somvara::uninstall::testing {

// Records every call, in order, into `log` and answers from its fields.
class FakeSystem : public System {
 public:
  std::vector<std::string> log;
  std::function<void(const std::string&)> onCall;

  std::string desktop = "/home/u/Desktop";
  std::string programs = "/home/u/.local/share/applications";
  std::map<std::string, std::string> registry;  // "key|value" -> text
  std::set<std::string> existing;
  std::set<std::string> busy;  // exist but refuse an exclusive open
  std::map<std::string, std::vector<FolderEntry>> folders;
  std::set<std::string> undeletable;
  bool processWalkFails = false;
  std::vector<ProcessEntry> running;
  bool terminationFails = false;
  std::string self = "/opt/Orvenda/Somvara/uninstall";
  bool interpreterFails = false;
  std::vector<SelfDeletion> started;

  std::string readRegistryText(const std::string& key, const std::string& value,
                               bool createKey) override {
    record("read " + key + "|" + value + (createKey ? " create" : ""));
    auto it = registry.find(key + "|" + value);
    return it == registry.end() ? std::string() : it->second;
  }
  bool deleteRegistryKey(const std::string& parentKey, const std::string& subkey,
                         bool createParent) override {
    record("delete key " + parentKey + "\\" + subkey + (createParent ? " create" : ""));
    return true;
  }
  std::string shellFolder(ShellFolder which) override {
    record(which == ShellFolder::Desktop ? "shell Desktop" : "shell Programs");
    return which == ShellFolder::Desktop ? desktop : programs;
  }
  bool fileExists(const std::string& path) override {
    record("exists " + path);
    return existing.count(path) || busy.count(path);
  }
  bool openExclusive(const std::string& path) override {
    record("open " + path);
    return existing.count(path) && !busy.count(path);
  }
  std::optional<std::vector<FolderEntry>> listFolder(const std::string& folder) override {
    record("list " + folder);
    auto it = folders.find(folder);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  }
  bool deleteFile(const std::string& path) override {
    record("delete " + path);
    return !undeletable.count(path);
  }
  bool removeFolder(const std::string& folder) override {
    record("rmdir " + folder);
    return !undeletable.count(folder);
  }
  bool sameFolder(const std::string& a, const std::string& b) override {
    record("same " + a + "|" + b);
    auto bare = [](std::string s) {
      while (s.size() > 1 && s.back() == '/') s.pop_back();
      return s;
    };
    return bare(a) == bare(b);
  }
  std::optional<std::vector<ProcessEntry>> processes() override {
    record("processes");
    if (processWalkFails) return std::nullopt;
    return running;
  }
  bool terminateProcess(std::int64_t id) override {
    record("terminate " + std::to_string(id));
    return !terminationFails;
  }
  std::string ownExecutable() override {
    record("self");
    return self;
  }
  bool startCommandInterpreter(const SelfDeletion& plan) override {
    record("interpreter");
    started.push_back(plan);
    return !interpreterFails;
  }

  void record(const std::string& call) {
    log.push_back(call);
    if (onCall) onCall(call);
  }
};

// Writes what the removal shows into the same log, progress as its position.
class RecordingView : public RemovalView {
 public:
  explicit RecordingView(std::vector<std::string>& log) : log_(log) {}
  int position = 0;
  int maximum = 0;

  void setProgressMax(int max) override { maximum = max; }
  void advanceProgress(int step) override {
    position += step;
    log_.push_back("progress " + std::to_string(position));
  }
  void setStatus(const std::string& text) override { log_.push_back("status " + text); }
  void processEvents() override { log_.push_back("events"); }

 private:
  std::vector<std::string>& log_;
};

}  // namespace somvara::uninstall::testing
