#pragma once

#include <stdexcept>
#include <string>

namespace somvara::cfb {

// What is wrong with a compound document; one kind for each sort of damage.
enum class DamageKind {
    Unreadable,          // the file cannot be opened or read
    NotCompoundFile,     // no compound document signature, or shorter than its header
    BadHeader,           // sector sizes this reader does not know
    SectorPastEnd,       // a sector or part of one lies past the end of the file or mini stream
    ChainLoop,           // a sector chain comes back to a sector it has passed
    BrokenChain,         // a chain leads to a free, reserved or unmapped sector
    BadAllocationTable,  // the FAT and its DIFAT do not fit the file
    BadDirectory,        // no root entry, or a link to a missing or empty entry
    DirectoryLoop,       // the directory tree reaches an entry twice
    StreamBeyondChain,   // a stream claims more bytes than its sector chain holds
};

// The one error of the compound document reader: a kind, and a message in
// Lithuanian with English in parentheses, followed by what it concerns.
class CompoundFileError : public std::runtime_error {
public:
    CompoundFileError(DamageKind kind, const std::string& subject);

    DamageKind kind() const { return kind_; }
    const std::string& subject() const { return subject_; }

private:
    DamageKind kind_;
    std::string subject_;
};

const char* DamageMessage(DamageKind kind);

}  // namespace somvara::cfb
