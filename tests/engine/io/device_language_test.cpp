/*
 * Checks how locale variables and a process-wide override become a two-letter language code, or an
 * empty string when there is none. A table of variable settings is applied row by row and the
 * result compared with the expected code. A guard object saves the variables and restores them on
 * scope exit, because the environment is shared by the whole test process.
 */
#include "engine/platform/DeviceLanguage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora {
namespace {

// Sets the four locale variables for one case and puts them back afterwards.
class LocaleEnv {
  public:
    LocaleEnv() {
        for (int i = 0; i < 4; ++i) {
            // The text is copied because a later setenv may invalidate the pointer from getenv;
            // nullopt keeps "unset" apart from "set but empty".
            const char* v = std::getenv(kNames[i]);
            saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
        }
    }
    ~LocaleEnv() {
        for (int i = 0; i < 4; ++i)
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
    // A null argument unsets its variable, so nothing carries over from the previous case.
    // Arguments pair with kNames by index, so both must keep the same order.
    void Apply(const char* all, const char* messages, const char* lang, const char* language) {
        const char* values[] = {all, messages, lang, language};
        for (int i = 0; i < 4; ++i)
            Set(kNames[i], values[i]);
    }

  private:
    static void Set(const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    static constexpr const char* kNames[4] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::optional<std::string> saved_[4];
};

TEST(DeviceLanguage, ReadsTheFirstSetVariable) {
    struct Case {
        const char *all, *messages, *lang, *language, *expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "pl_PL.UTF-8", nullptr, "pl"},
        {"de_DE.UTF-8", "fr_FR", "pl_PL", nullptr, "de"},
        {"", "fr_FR@euro", "pl_PL", nullptr, "fr"},  // empty counts as unset
        {nullptr, nullptr, nullptr, "sr:en", "sr"},
        {nullptr, nullptr, "EL_GR", nullptr, "el"},
        {nullptr, nullptr, "C", "pl", ""},  // C means no language, not "look further"
        {"POSIX", nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "C.UTF-8", nullptr, ""},
        {nullptr, nullptr, "fil_PH", nullptr, ""},  // not a two-letter code
        {nullptr, nullptr, nullptr, nullptr, ""},
    };
    LocaleEnv env;
    // An override still in force would hide the variables under test.
    SetDeviceLanguageOverride(std::nullopt);
    for (const Case& c : cases) {
        env.Apply(c.all, c.messages, c.lang, c.language);
        EXPECT_EQ(DeviceLanguageCode(), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " "
            << (c.lang ? c.lang : "-") << " " << (c.language ? c.language : "-");
    }
}

TEST(DeviceLanguage, OverrideWinsUntilCleared) {
    LocaleEnv env;
    env.Apply(nullptr, nullptr, "pl_PL.UTF-8", nullptr);
    SetDeviceLanguageOverride("hr_HR");
    EXPECT_EQ(DeviceLanguageCode(), "hr");
    // An empty override is still an override: the result is "" and not the "pl" from LANG. Passing
    // nullopt is what clears it.
    SetDeviceLanguageOverride("");
    EXPECT_EQ(DeviceLanguageCode(), "");
    SetDeviceLanguageOverride(std::nullopt);
    EXPECT_EQ(DeviceLanguageCode(), "pl");
}

}  // namespace
}  // namespace velmora
