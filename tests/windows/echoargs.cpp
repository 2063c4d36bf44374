// Stands in for the update installer in test_windows: writes the arguments it
// was started with, one a line in UTF-8, to its own path plus ".args", then ends.
#include <cstdio>
#include <string>
#include <windows.h>

int main()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t self[MAX_PATH];
    if (arguments == nullptr || GetModuleFileNameW(nullptr, self, MAX_PATH) == 0) return 1;
    std::string text;
    for (int i = 1; i < count; ++i) {
        char line[4096];
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, arguments[i], -1, line, sizeof line, nullptr, nullptr);
        if (size <= 0) return 1;
        text += line;
        text += '\n';
    }
    const std::wstring name = std::wstring(self) + L".args.part";
    FILE* file = _wfopen(name.c_str(), L"wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    std::fclose(file);
    // Whole or not at all: the test reads it once it appears.
    return written && MoveFileW(name.c_str(), (std::wstring(self) + L".args").c_str()) ? 0 : 1;
}
