// The program's folders from the environment.
#include "common/ProgramPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

namespace paths = kv::paths;

// Sets (or, with nullopt, removes) a variable for one scope.
class ScopedEnv {
public:
    // The current value is saved only if the variable is set, so the destructor puts an unset
    // variable back as unset rather than as empty.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        set(value);
    }
    // Several ScopedEnv objects declared together are restored in reverse order of declaration.
    ~ScopedEnv() { set(old_); }

private:
    // nullopt removes the variable, while an empty string sets it to empty. The third case depends
    // on that difference.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // The name is kept as a pointer, so the string it points to must outlive the object; the tests
    // pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// Each case sets HOME, XDG_DATA_HOME and XDG_CONFIG_HOME, then gives the expected module file and
// config folder.
TEST(ProgramPaths, FromTheEnvironment) {
    struct Case {
        std::optional<std::string> home, data, config;
        std::string module, configHome;
    };
    // With both XDG variables unset, data falls back to HOME/.local/share and config to
    // HOME/.config. The next two cases show that empty and relative values get the same fallback.
    for (const Case& c : {
             Case{"/home/ana", "/data", "/conf", "/data/korvel-viewer/vidplay2.so", "/conf"},
             Case{"/home/ana", std::nullopt, std::nullopt,
                  "/home/ana/.local/share/korvel-viewer/vidplay2.so", "/home/ana/.config"},
             // Empty or relative values are no base folders.
             Case{"/home/ana", "", "", "/home/ana/.local/share/korvel-viewer/vidplay2.so",
                  "/home/ana/.config"},
             Case{"/home/ana", "share", "conf", "/home/ana/.local/share/korvel-viewer/vidplay2.so",
                  "/home/ana/.config"},
         }) {
        SCOPED_TRACE(c.module);
        ScopedEnv home("HOME", c.home), data("XDG_DATA_HOME", c.data),
            config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(paths::moduleFile(), c.module);
        // The module file must sit directly in the data folder.
        EXPECT_EQ(paths::moduleFile().parent_path(), paths::dataFolder());
        EXPECT_EQ(paths::configHome(), c.configHome);
    }
}

// With HOME unset, the home folder must come from the password entry of the real user id.
TEST(ProgramPaths, WithoutHomeTheUsersEntry) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    // XDG_DATA_HOME is removed too, so dataHome has to be built from that home folder.
    ScopedEnv home("HOME", std::nullopt), data("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(paths::homeFolder(), entry->pw_dir);
    EXPECT_EQ(paths::dataHome(), std::filesystem::path(entry->pw_dir) / ".local/share");
}

} // namespace
