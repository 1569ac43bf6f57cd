#pragma once
// Images that carry written words, by language: a base image name to the file to load in the run's text
// language. The table is "ViewLangTextures.json" in res/; a name without an entry is its own file.
#include <string>

namespace korvane {

class ViewLang {
public:
    static std::string getTex(const std::string& name);
    // The table of one language (tests, and a language other than the run's).
    static std::string getTex(const std::string& name, const std::string& language);
    static void reset();  // reads the table again on next use
};

}  // namespace korvane
