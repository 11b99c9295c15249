// Settings files read whole: lines, comment lines, keywords and the first number of a line.
#include "app/settings_lines.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "datafiles/paths.h"
#include "model/error_log.h"
#include "ui/files.h"
#include "ui/format.h"

namespace {

char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool SameAt(std::string_view line, std::size_t at, std::string_view keyword) {
    for (std::size_t k = 0; k < keyword.size(); ++k)
        if (Lower(line[at + k]) != Lower(keyword[k])) return false;
    return true;
}

int Refuse(const std::string& title, const std::string& path, int number, const std::string& why) {
    VELDOErrorMessage(title, ui::Format("line %i of %s %s; nothing was changed.", number, path.c_str(), why.c_str()));
    return -1;
}

}  // namespace

int ReadSettingsLines(const std::string& path, const std::string& title, std::vector<std::string>& lines,
                      std::vector<int>& numbers) {
    lines.clear();
    numbers.clear();
    if (ui::DirectoryExists(path)) {
        VELDOErrorMessage(title,
                          ui::Format("%s is a directory, not a settings file; nothing was changed.", path.c_str()));
        return -1;
    }
    if (!ui::FileExists(path)) return -3;
    const int file = ui::OpenFile(path, ui::FILE_READ, ui::FILE_OPEN_AS_IS, ui::FILE_BINARY);
    if (file < 0) {
        VELDOErrorMessage(title, ui::Format("Unable to open file %s (%s); nothing was changed.", path.c_str(),
                                            ui::GetFmtIOErrorString(ui::GetFmtIOError()).c_str()));
        return -1;
    }
    std::string line;
    int status = 0;
    int number = 0;
    int result = 0;
    while ((status = ui::ReadLine(file, line, SETTINGS_LINE_LIMIT + 1)) >= 0) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int>(line.size()) > SETTINGS_LINE_LIMIT) {
            result = Refuse(title, path, number, "is longer than 4096 characters");
            break;
        }
        if (line.find('\0') != std::string::npos) {
            result = Refuse(title, path, number, "holds a NUL byte and is not a line of text");
            break;
        }
        lines.push_back(line);
        numbers.push_back(number);
    }
    if (result == 0 && status == -1)
        result =
            Refuse(title, path, number + 1, "could not be read (" + ui::GetFmtIOErrorString(ui::GetFmtIOError()) + ")");
    ui::CloseFile(file);
    if (result != 0) {
        lines.clear();
        numbers.clear();
    }
    return result;
}

bool IsCommentOrEmptyLine(std::string_view line) {
    if (line.find_first_not_of(" \t") == std::string_view::npos) return true;
    return std::string_view("><*!/\\").find(line[0]) != std::string_view::npos;
}

bool ContainsCaseBlind(std::string_view line, std::string_view keyword) {
    if (keyword.empty() || keyword.size() > line.size()) return false;
    for (std::size_t i = 0; i + keyword.size() <= line.size(); ++i)
        if (SameAt(line, i, keyword)) return true;
    return false;
}

bool BeginsCaseBlind(std::string_view line, std::string_view keyword) {
    return keyword.size() <= line.size() && SameAt(line, 0, keyword);
}

std::optional<double> FirstNumberInLine(const std::string& line) {
    auto digit = [&](std::size_t i) { return i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool starts = digit(i) || (c == '.' && digit(i + 1)) ||
                            ((c == '-' || c == '+') && (digit(i + 1) || (line[i + 1] == '.' && digit(i + 2))));
        if (!starts) continue;
        char* end = nullptr;
        const double value = std::strtod(line.c_str() + i, &end);
        // A number beyond a double (1e400) is no value: the line is refused as one without it.
        if (end != line.c_str() + i) return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

std::string FixedWithoutSignedZero(const char* format, double number) {
    // Room for a %f of the largest double (309 digits): a cut number would read back as another.
    char value[512];
    std::snprintf(value, sizeof value, format, number + 0.0);
    if (char* minus = std::strchr(value, '-');
        minus != nullptr && minus == value + std::strspn(value, " ") && std::strpbrk(value, "123456789") == nullptr)
        *minus = ' ';
    return value;
}

namespace {

void FileOfKindOnce(const std::string& name, int kind, std::string& full, std::string& bare) {
    if (name.empty()) {
        full.clear();
        bare.clear();
        return;
    }
    // A settings line holds the bare name after its colon, where blanks are not kept, and a line end
    // may take a carriage return: a file part that begins (after a directory or a quote) or ends with
    // blanks or control characters is taken without them, as its save reads back.
    std::string path = name;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
    std::string drive, directory, file;
    SplitVELDOPath(path, drive, directory, file);
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    std::size_t begin = 0, end = file.size();
    while (begin < end && blank(file[begin])) ++begin;
    while (end > begin && blank(file[end - 1])) --end;
    if ((begin != 0 || end != file.size()) && drive + directory + file == path) {
        CheckVELDOPaths(&full, &bare, drive + directory + file.substr(begin, end - begin), kind);
        return;
    }
    CheckVELDOPaths(&full, &bare, name, kind);
}

}  // namespace

void FileOfKind(const std::string& name, int kind, std::string& full, std::string& bare) {
    FileOfKindOnce(name, kind, full, bare);
    // The save writes the bare name, so the name taken is one its reload takes as it is: a bare name
    // that reads otherwise (" R: 0" taken as "R: 0" reads as a drive and "0") is taken again until it
    // holds. Each pass only shortens the name.
    for (std::size_t pass = 0; pass <= name.size() && !bare.empty(); ++pass) {
        std::string nextFull, nextBare;
        FileOfKindOnce(bare, kind, nextFull, nextBare);
        if (nextBare == bare) break;
        full = std::move(nextFull);
        bare = std::move(nextBare);
    }
}
