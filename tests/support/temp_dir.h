// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    // The folder, ending in '/'.
    const std::string &Path() const { return path_; }
    std::string File(const std::string &name) const { return path_ + name; }

private:
    std::string path_;
};

std::string ReadTextFile(const std::string &path);
void WriteTextFile(const std::string &path, const std::string &text);
// The words of a text with one blank between each: a text as a reader sees it, whatever its line breaks.
std::string OneSpaced(const std::string &text);
