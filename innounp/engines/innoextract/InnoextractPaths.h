// innoextract takes its paths as arguments and reads them as UTF-8. A path
// that is not UTF-8 is reached through symbolic links with plain names in a
// private folder, removed with this object.
#pragma once

#include <string>
#include <unordered_map>

class InnoextractPaths {
public:
    InnoextractPaths() = default;
    ~InnoextractPaths();
    InnoextractPaths(const InnoextractPaths &) = delete;
    InnoextractPaths &operator=(const InnoextractPaths &) = delete;

    // The setup file as an argument. When it has to be linked, its parts
    // ("<name>-1.bin", ...) are linked beside it under the same new name.
    std::string setupArgument(const std::string &setupPath);
    // A folder as an argument.
    std::string folderArgument(const std::string &folder);

private:
    std::string linkTo(const std::string &target, const std::string &name);
    bool ready();

    std::string m_dir; // the private folder, made on first need
    std::unordered_map<std::string, std::string> m_linked; // target -> argument
    int m_folders = 0;
};
