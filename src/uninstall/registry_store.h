#pragma once

#include <optional>
#include <string>
#include <vector>

namespace somvara::uninstall {

// The per-user key store: an INI file with one section per key path
// ("[SOFTWARE\...\Uninstall\Somvara]") and "name=value" lines. Key and value
// names compare without regard to ASCII case. Lines it does not understand are
// kept as they stand.
class RegistryStore {
public:
    // nullopt when the file exists but cannot be read; a missing file is empty
    static std::optional<RegistryStore> Load(const std::string& path);

    bool HasKey(const std::string& key) const;
    std::optional<std::string> Value(const std::string& key, const std::string& name) const;
    void CreateKey(const std::string& key);
    // removes the key and every key below it; false when there was none
    bool DeleteKeyTree(const std::string& key);

    // written beside the file and renamed over it, so a failure leaves the old file
    bool Save() const;

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };
    const Section* Find(const std::string& key) const;

    std::string path_;
    std::vector<std::string> prelude_;
    std::vector<Section> sections_;
};

}  // namespace somvara::uninstall
