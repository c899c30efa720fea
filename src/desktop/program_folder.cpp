/*
 * Tests whether a folder accepts new files by really creating one, and words the Lithuanian
 * warning for a folder that does not.
 */
#include "desktop/program_folder.h"

#include <fstream>
#include <random>
#include <system_error>

#include "declaration/path_text.h"

namespace somvara::desktop {

bool CanWriteIn(const std::filesystem::path& folder)
{
    // a name nobody else uses, so no file of the user's is ever touched
    std::random_device random;
    const std::filesystem::path probe = folder / (".somvara-rasymo-bandymas-" + std::to_string(random()));
    std::error_code error;
    if (std::filesystem::exists(probe, error))
        return true;
    bool written = false;
    {
        // The inner scope closes the stream before the removal below, since Windows refuses to
        // delete a file this stream holds open. Flushing counts too: a full disk may show only
        // when the buffered byte goes out.
        std::ofstream file(probe, std::ios::binary);
        written = file.is_open() && (file << 'S') && file.flush();
    }
    std::filesystem::remove(probe, error);
    return written;
}

std::string ReadOnlyFolderWarning(const std::filesystem::path& folder)
{
    return "Programos aplanke " + Utf8Path(folder) +
           " negalima rašyti: mokėtojų sąrašo pakeitimai, nustatymai ir suformuotos deklaracijos čia nebus "
           "išsaugoti. Perkelkite programą į aplanką, kuriame galite rašyti (pvz., į savo naudotojo aplanką).";
}

}  // namespace somvara::desktop
