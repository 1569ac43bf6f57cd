#pragma once
// Files through ordered search paths, and the one writable folder.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();
    void reset();  // tests: no search paths, default writable folder, empty cache

    // Search paths are tried in order; a relative name resolves to the first folder that holds it.
    void addSearchPath(const std::string& dir, bool front = false);
    void setSearchPaths(std::vector<std::string> dirs);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }
    void purgeCachedEntries();  // forget resolved names (after the search list or the files change)
    // Names that begin with `prefix` ("res/") are also looked for in `dir` with the prefix taken off, after
    // the search paths: the resource folder keeps its names whatever the folder itself is called.
    void setPrefixFolder(const std::string& prefix, const std::string& dir);

    // Full path of a name through the search paths; an absolute path is taken as it stands.
    // Empty when no folder holds it.
    std::string fullPathForFilename(const std::string& name);
    bool isFileExist(const std::string& name);
    // Every copy of a relative name, in the order the search paths give (the first is fullPathForFilename's),
    // for a reader that refuses a downloaded copy and takes the shipped one behind it. Not cached.
    std::vector<std::string> allPathsForFilename(const std::string& name);

    // Missing files read as nullopt, so "empty" and "absent" can be told apart.
    std::optional<std::string> getStringFromFile(const std::string& name);
    std::optional<std::vector<unsigned char>> getDataFromFile(const std::string& name);
    // A log line for each missing file read (on by default; start-up turns it off).
    void setMissingFileNotice(bool on) { missingNotice_ = on; }

    // The writable folder (created when missing). Default: $XDG_DATA_HOME/korvane or ~/.local/share/korvane.
    void setWritablePath(const std::string& dir);
    std::string getWritablePath();

    // Writes a file of the writable folder atomically (temporary file, then rename), mode 0600 (the folder
    // itself is made 0700). `relative` must stay inside the folder: no "..", no absolute path. Returns
    // false with a log line.
    bool writeStringToWritable(const std::string& relative, std::string_view content);
    // The same, for secrets (also mode 0600 whatever the umask).
    bool writePrivateStringToWritable(const std::string& relative, std::string_view content);
    std::filesystem::path writablePathFor(const std::string& relative);  // throws std::invalid_argument on escapes

    // A plain file name (no separator, no "..", not absolute, not empty).
    static bool isPlainName(std::string_view name);
    // A relative path that stays below its folder.
    static bool isSafeRelativePath(std::string_view path);
    // Writes `target` through a temporary file beside it and a rename, so readers see the old or
    // the new content, never a part. `mode` is the mode of a new file (umask applies unless 0600).
    static bool writeFileAtomically(const std::filesystem::path& target, std::string_view content,
                                    unsigned mode = 0644);
    // Renames a damaged file to "<name>.corrupt-<UTC time>" beside it, so a fresh one can start and the
    // old one stays for inspection. Returns the new path, or an empty path when the rename failed.
    static std::filesystem::path moveAside(const std::filesystem::path& file);

private:
    std::optional<std::string> readFile(const std::string& name);
    bool writeInWritable(const std::string& relative, std::string_view content, unsigned mode);

    std::vector<std::string> searchPaths_;
    std::unordered_map<std::string, std::string> cache_;
    std::string prefix_, prefixDir_;
    std::string writable_;
    bool writableReady_ = false;
    bool missingNotice_ = true;
};

}  // namespace engine
