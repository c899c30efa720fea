/*
 * Stands in for the system and the view during a removal, so that a test can check what was done
 * and in which order. Each FakeSystem call goes through Record first and then answers from the
 * public fields, which the test sets beforehand. RecordingView writes into a log it is given;
 * passing it FakeSystem's own log shows system calls and view updates interleaved. Deletions only
 * answer and leave the fields as they are.
 */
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
    // Runs inside Record, after the entry is logged and before the answer is worked out, so a hook
    // that changes a field already affects the call that triggered it.
    std::function<void(const std::string&)> onCall;

    std::string desktop = "/home/u/Desktop";
    std::string programs = "/home/u/.local/share/applications";
    std::map<std::string, std::string> registry;  // "key|value" -> text
    std::set<std::string> existing;
    std::set<std::string> busy;  // exist but refuse an exclusive open
    std::map<std::string, std::vector<FolderEntry>> folders;
    // Holds files and folders alike; deleting a path not listed here succeeds, whether or not it
    // is in `existing`.
    std::set<std::string> undeletable;
    bool processWalkFails = false;
    std::vector<ProcessEntry> running;
    bool terminationFails = false;
    std::string self = "/opt/Orvenda/Somvara/uninstall";
    bool interpreterFails = false;
    std::vector<SelfDeletion> started;

    std::string ReadRegistryText(const std::string& key, const std::string& value, bool createKey) override
    {
        Record("read " + key + "|" + value + (createKey ? " create" : ""));
        auto it = registry.find(key + "|" + value);
        // A missing value reads as empty text, the same as one stored empty.
        return it == registry.end() ? std::string() : it->second;
    }
    bool DeleteRegistryKey(const std::string& parentKey, const std::string& subkey, bool createParent) override
    {
        Record("delete key " + parentKey + "\\" + subkey + (createParent ? " create" : ""));
        return true;
    }
    std::string ShellFolderPath(ShellFolder which) override
    {
        Record(which == ShellFolder::Desktop ? "shell Desktop" : "shell Programs");
        return which == ShellFolder::Desktop ? desktop : programs;
    }
    bool FileExists(const std::string& path) override
    {
        Record("exists " + path);
        // A path in `busy` exists even when it is not in `existing`, but OpenExclusive refuses it.
        // A path in neither set fails both.
        return existing.count(path) || busy.count(path);
    }
    bool OpenExclusive(const std::string& path) override
    {
        Record("open " + path);
        return existing.count(path) && !busy.count(path);
    }
    std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder) override
    {
        Record("list " + folder);
        auto it = folders.find(folder);
        // An unknown folder gives no list, which differs from a known folder with an empty one.
        if (it == folders.end())
            return std::nullopt;
        return it->second;
    }
    bool RemoveFile(const std::string& path) override
    {
        Record("delete " + path);
        return !undeletable.count(path);
    }
    bool RemoveFolder(const std::string& folder) override
    {
        Record("rmdir " + folder);
        return !undeletable.count(folder);
    }
    bool SameFolder(const std::string& a, const std::string& b) override
    {
        Record("same " + a + "|" + b);
        // Trailing slashes do not count, so "/opt/a/" equals "/opt/a", while the root "/" is kept.
        // The rest is compared as plain text.
        auto bare = [](std::string s) {
            while (s.size() > 1 && s.back() == '/')
                s.pop_back();
            return s;
        };
        return bare(a) == bare(b);
    }
    std::optional<std::vector<ProcessEntry>> Processes() override
    {
        Record("processes");
        if (processWalkFails)
            return std::nullopt;
        return running;
    }
    bool EndProcess(std::int64_t id) override
    {
        Record("terminate " + std::to_string(id));
        return !terminationFails;
    }
    std::string OwnExecutable() override
    {
        Record("self");
        return self;
    }
    bool StartCommandInterpreter(const SelfDeletion& plan) override
    {
        Record("interpreter");
        // The plan is kept even when the start is set to fail, so a test can look at it in both
        // cases.
        started.push_back(plan);
        return !interpreterFails;
    }

    void Record(const std::string& call)
    {
        log.push_back(call);
        if (onCall)
            onCall(call);
    }
};

// Writes what the removal shows into the same log, progress as its position.
class RecordingView : public RemovalView {
public:
    explicit RecordingView(std::vector<std::string>& log) : log_(log) {}
    int position = 0;
    int maximum = 0;

    // Sets the field without a log entry, unlike the other calls of the view.
    void SetProgressMax(int max) override { maximum = max; }
    void AdvanceProgress(int step) override
    {
        position += step;
        // Logs the sum so far, not the step: steps of 2 and 3 give "progress 2" and "progress 5".
        log_.push_back("progress " + std::to_string(position));
    }
    void SetStatus(const std::string& text) override { log_.push_back("status " + text); }
    void ProcessEvents() override { log_.push_back("events"); }

private:
    // A reference, so the log must outlive the view.
    std::vector<std::string>& log_;
};

}  // namespace somvara::uninstall::testing
