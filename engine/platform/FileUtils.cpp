#include "engine/platform/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string defaultWritablePath() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "korvane").string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (fs::path(home) / ".local" / "share" / "korvane").string();
    std::error_code ec;
    return (fs::temp_directory_path(ec) / "korvane").string();
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Splits on "/" and checks every part; a backslash counts as a separator too, so that a name
// meant for one platform cannot escape on another.
bool partsAreSafe(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// What each search folder holds, read once. The client's search list has about 150 folders, half of them
// hot-update folders that do not exist, and a name was looked for with a stat in each in turn: a screen's
// pictures took most of its building time there. A name is now tried only in the folders that hold its first
// part. Names resolve on workers too (data tables, pictures decoded ahead), so the lookup takes a lock.
struct FolderListings {
    std::mutex mutex;
    std::unordered_map<std::string, std::optional<std::unordered_set<std::string>>> byFolder;
};

FolderListings& folderListings() {
    static FolderListings all;
    return all;
}

// The entries of a folder (nothing when it cannot be read: then it holds nothing to find).
const std::optional<std::unordered_set<std::string>>& listing(FolderListings& all, const std::string& dir) {
    auto [it, added] = all.byFolder.try_emplace(dir);
    if (!added) return it->second;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return it->second;
    auto& names = it->second.emplace();
    while (const dirent* e = ::readdir(d)) {
        const std::string_view n = e->d_name;
        if (n != "." && n != "..") names.emplace(n);
    }
    ::closedir(d);
    return it->second;
}

// Whether `dir` may hold `name`: false only when its listing lacks the name's first part.
bool mayHold(FolderListings& all, const std::string& dir, std::string_view name) {
    const std::string_view first = name.substr(0, name.find('/'));
    if (first.empty() || first == "." || first == "..") return true;
    const auto& names = listing(all, dir);
    return names && names->count(std::string(first));
}

bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

void FileUtils::reset() {
    std::lock_guard lock(folderListings().mutex);
    folderListings().byFolder.clear();
    searchPaths_.clear();
    cache_.clear();
    prefix_.clear();
    prefixDir_.clear();
    writable_.clear();
    writableReady_ = false;
    missingNotice_ = true;
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    std::lock_guard lock(folderListings().mutex);
    std::erase(searchPaths_, dir);
    if (front) searchPaths_.insert(searchPaths_.begin(), dir);
    else searchPaths_.push_back(dir);
    cache_.clear();
    folderListings().byFolder.clear();
}

void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    std::lock_guard lock(folderListings().mutex);
    searchPaths_ = std::move(dirs);
    cache_.clear();
    folderListings().byFolder.clear();
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard lock(folderListings().mutex);
    cache_.clear();
    folderListings().byFolder.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& name) {
    if (name.empty()) return {};
    fs::path asGiven(name);
    if (asGiven.is_absolute()) return isRegularFile(asGiven) ? name : std::string();
    auto& listings = folderListings();
    std::lock_guard lock(listings.mutex);
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    // Absolute, so that the full path names the same file when it is looked up again (a relative search
    // path joined to a name would be searched for under the search paths once more).
    auto found = [&](const fs::path& candidate) {
        std::error_code ec;
        const fs::path absolute = fs::absolute(candidate, ec);
        std::string full = (ec ? candidate : absolute).lexically_normal().string();
        cache_.emplace(name, full);
        return full;
    };
    bool skipped = false;
    for (const auto& dir : searchPaths_) {
        if (!mayHold(listings, dir, name)) {
            skipped = true;
            continue;
        }
        fs::path candidate = fs::path(dir) / asGiven;
        if (isRegularFile(candidate)) return found(candidate);
    }
    if (skipped) {
        // A file may have come since its folder was listed: the folders are asked once more, one by one.
        for (const auto& dir : searchPaths_) {
            fs::path candidate = fs::path(dir) / asGiven;
            if (isRegularFile(candidate)) {
                listings.byFolder.clear();
                return found(candidate);
            }
        }
    }
    if (!prefix_.empty() && name.starts_with(prefix_) && name.size() > prefix_.size()) {
        fs::path candidate = fs::path(prefixDir_) / name.substr(prefix_.size());
        if (isRegularFile(candidate)) return found(candidate);
    }
    return {};
}

void FileUtils::setPrefixFolder(const std::string& prefix, const std::string& dir) {
    std::lock_guard lock(folderListings().mutex);
    prefix_ = prefix;
    prefixDir_ = dir;
    cache_.clear();
}

std::vector<std::string> FileUtils::allPathsForFilename(const std::string& name) {
    std::vector<std::string> out;
    if (name.empty()) return out;
    fs::path asGiven(name);
    if (asGiven.is_absolute()) {
        if (isRegularFile(asGiven)) out.push_back(name);
        return out;
    }
    std::vector<std::string> dirs;
    std::string prefixDir, rest;
    {
        std::lock_guard lock(folderListings().mutex);
        dirs = searchPaths_;
        if (!prefix_.empty() && name.starts_with(prefix_) && name.size() > prefix_.size()) {
            prefixDir = prefixDir_;
            rest = name.substr(prefix_.size());
        }
    }
    auto add = [&](const fs::path& candidate) {
        if (!isRegularFile(candidate)) return;
        std::string full = candidate.lexically_normal().string();
        if (std::find(out.begin(), out.end(), full) == out.end()) out.push_back(std::move(full));
    };
    for (const auto& dir : dirs) add(fs::path(dir) / asGiven);
    if (!prefixDir.empty()) add(fs::path(prefixDir) / rest);
    return out;
}

bool FileUtils::isFileExist(const std::string& name) { return !fullPathForFilename(name).empty(); }

std::optional<std::string> FileUtils::readFile(const std::string& name) {
    std::string full = fullPathForFilename(name);
    if (full.empty()) {
        if (missingNotice_) log().info("file not found: \"{}\"", name);
        return std::nullopt;
    }
    // One descriptor for the size and the bytes: no stream buffer to set up, no second lookup by name. A
    // screen opens a dozen files and start-up sixty; a stream took longer to open one than to read it.
    const int fd = ::open(full.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        log().warn("cannot open \"{}\": {}", full, std::strerror(errno));
        return std::nullopt;
    }
    // In one read of the stated size (a byte more, to meet the end); a file without a size, or one that
    // grew meanwhile, is read on in doubling blocks.
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    std::string content(sized ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{64} << 10, '\0');
    std::size_t have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, content.data() + have, content.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            log().warn("cannot read \"{}\": {}", full, std::strerror(errno));
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
        if (have == content.size()) content.resize(content.size() * 2);
    }
    ::close(fd);
    content.resize(have);
    return content;
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) { return readFile(name); }

std::optional<std::vector<unsigned char>> FileUtils::getDataFromFile(const std::string& name) {
    auto text = readFile(name);
    if (!text) return std::nullopt;
    return std::vector<unsigned char>(text->begin(), text->end());
}

void FileUtils::setWritablePath(const std::string& dir) {
    writable_ = dir;
    writableReady_ = false;
}

std::string FileUtils::getWritablePath() {
    if (writable_.empty()) writable_ = defaultWritablePath();
    if (writable_.back() != '/') writable_ += '/';
    if (!writableReady_) {
        std::error_code ec;
        fs::create_directories(writable_, ec);
        if (ec) {
            log().error("cannot create the writable folder \"{}\": {}", writable_, ec.message());
        } else {
            writableReady_ = true;
            // It holds the device id and the settings: for this user only.
            fs::permissions(writable_, fs::perms::owner_all, fs::perm_options::replace, ec);
            if (ec) log().warn("cannot make the writable folder \"{}\" private: {}", writable_, ec.message());
        }
    }
    return writable_;
}

bool FileUtils::isPlainName(std::string_view name) { return partsAreSafe(name) && name.find('/') == name.npos; }

bool FileUtils::isSafeRelativePath(std::string_view path) { return partsAreSafe(path); }

fs::path FileUtils::writablePathFor(const std::string& relative) {
    if (!isSafeRelativePath(relative))
        throw std::invalid_argument("\"" + relative + "\" is not a path inside the writable folder");
    return fs::path(getWritablePath()) / relative;
}

bool FileUtils::writeInWritable(const std::string& relative, std::string_view content, unsigned mode) {
    if (!isSafeRelativePath(relative)) {
        log().error("refused to write \"{}\": not a path inside the writable folder", relative);
        return false;
    }
    return writeFileAtomically(writablePathFor(relative), content, mode);
}

bool FileUtils::writeStringToWritable(const std::string& relative, std::string_view content) {
    return writeInWritable(relative, content, 0600);
}

bool FileUtils::writePrivateStringToWritable(const std::string& relative, std::string_view content) {
    return writeInWritable(relative, content, 0600);
}

bool FileUtils::writeFileAtomically(const fs::path& target, std::string_view content, unsigned mode) {
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    std::string temp = target.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        log().error("cannot write \"{}\": {}", target.string(), std::strerror(errno));
        return false;
    }
    // A private file gets exactly its mode, whatever the umask left of it.
    bool ok = ((mode & 077) != 0 || ::fchmod(fd, static_cast<mode_t>(mode)) == 0) && writeAll(fd, content) &&
              ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        log().error("cannot write \"{}\": {}", target.string(), std::strerror(err));
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(target.has_parent_path() ? target.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

fs::path FileUtils::moveAside(const fs::path& file) {
    auto stamp = formatUtcTime("%Y%m%d-%H%M%S", static_cast<std::int64_t>(Clock::current().wallSeconds()));
    fs::path aside = file.string() + ".corrupt-" + stamp;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n) aside = file.string() + ".corrupt-" + stamp + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    return ec ? fs::path() : aside;
}

}  // namespace engine
