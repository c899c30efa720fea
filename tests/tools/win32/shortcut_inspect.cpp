// shortcut-inspect: what a shortcut (.lnk) starts, read through the Windows shell as Explorer reads it.
//   shortcut-inspect FILE.lnk
//     four lines, UTF-8: TARGET, WORKING FOLDER, ARGUMENTS, DESCRIPTION. Exit 1 when the file is
//     no shortcut the shell can load.
#include <objbase.h>
#include <shlobj.h>
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

// the shortcut's fields; false when the shell cannot load it
bool PrintShortcut(const wchar_t* file)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool loaded = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
                  SUCCEEDED(persist->Load(file, STGM_READ));
    if (loaded) {
        // INFOTIPSIZE is the longest description the shell keeps
        wchar_t text[INFOTIPSIZE] = {};
        // the raw path: a target that does not exist (yet) is shown too
        link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH);
        std::string lines = Utf8(text) + "\n";
        text[0] = L'\0';
        link->GetWorkingDirectory(text, MAX_PATH);
        lines += Utf8(text) + "\n";
        text[0] = L'\0';
        link->GetArguments(text, INFOTIPSIZE);
        lines += Utf8(text) + "\n";
        text[0] = L'\0';
        link->GetDescription(text, INFOTIPSIZE);
        lines += Utf8(text) + "\n";
        std::fputs(lines.c_str(), stdout);
    }
    if (persist)
        persist->Release();
    link->Release();
    return loaded;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // the lines are UTF-8 as they are: no CR LF translation
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc != 2) {
        std::fputs("usage: shortcut-inspect FILE.lnk\n", stderr);
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        return 1;
    const bool loaded = PrintShortcut(argv[1]);
    CoUninitialize();
    return loaded ? 0 : 1;
}
