#include "workbook/cfb/compound_file_error.h"

namespace somvara::cfb {
namespace {

std::string FullMessage(DamageKind kind, const std::string& subject)
{
    std::string message = DamageMessage(kind);
    if (!subject.empty())
        message += ": " + subject;
    return message;
}

}  // namespace

const char* DamageMessage(DamageKind kind)
{
    switch (kind) {
    case DamageKind::Unreadable: return "nepavyko perskaityti failo (cannot read the file)";
    case DamageKind::NotCompoundFile: return "failas nėra sudėtinis dokumentas (the file is not a compound document)";
    case DamageKind::BadHeader:
        return "nepalaikoma sudėtinio dokumento antraštė (unsupported compound document header)";
    case DamageKind::SectorPastEnd: return "sektorius už failo pabaigos (a sector lies past the end of the file)";
    case DamageKind::ChainLoop: return "sektorių grandinė užsiciklina (a sector chain loops)";
    case DamageKind::BrokenChain: return "sektorių grandinė nutrūksta (a sector chain is broken)";
    case DamageKind::BadAllocationTable: return "sugadinta sektorių lentelė (the sector allocation table is damaged)";
    case DamageKind::BadDirectory:
        return "sugadintas sudėtinio dokumento katalogas (the directory of the compound document is damaged)";
    case DamageKind::DirectoryLoop:
        return "sudėtinio dokumento katalogas užsiciklina (the directory of the compound document loops)";
    case DamageKind::StreamBeyondChain:
        return "srautas ilgesnis už savo sektorių grandinę (a stream is longer than its sector chain)";
    }
    return "sugadintas sudėtinis dokumentas (damaged compound document)";
}

CompoundFileError::CompoundFileError(DamageKind kind, const std::string& subject)
    : std::runtime_error(FullMessage(kind, subject)), kind_(kind), subject_(subject)
{
}

}  // namespace somvara::cfb
