/*
 * Tests how `app::read_runtime_settings` turns environment variables into `RuntimeSettings`. Each
 * entry of `app::runtime_setting_table` gives a variable name, a form (web address or repository)
 * and a member pointer to fill. `read` replaces the environment with a map through the lookup
 * callback, so no real variable is touched. The tests cover which texts each form accepts and the
 * warning for the rest. They also check that each variable fills its own member and that unset or
 * empty variables stay empty silently. Finally, they check how `settings_script` and
 * `content_security_policy` render the accepted values.
 */
#include "app/runtime_settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/config.hpp"
#include "shell/json.hpp"

namespace kovalin::testing {
namespace {

// Pairs the settings with the complete warning text written while reading them.
struct Read {
    app::RuntimeSettings settings;
    std::string warnings;
};

Read read(const std::map<std::string, std::string>& environment) {
    std::ostringstream warnings;
    auto settings = app::read_runtime_settings(
        [&environment](const char* name) -> const char* {
            const auto found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        },
        warnings);
    return {std::move(settings), warnings.str()};
}

// Every variable of the table set to the same text.
std::map<std::string, std::string> every_variable(const std::string& value) {
    // One text for every variable lets a single case test both forms at once.
    std::map<std::string, std::string> environment;
    for (const auto& setting : app::runtime_setting_table) environment[setting.variable] = value;
    return environment;
}

TEST(RuntimeSettings, AcceptsAddressesAndRepositoriesOfTheirFormAndIgnoresTheRestWithAWarning) {
    struct Case {
        const char* value;
        // Whether the text is expected to pass the address form; the next flag does the same for
        // the repository form.
        bool address;     // accepted by the address settings
        bool repository;  // accepted by the repository setting
    };
    for (const Case& c : {
             // Addresses accept https with any plain host and user info, but http only for
             // loopback: 127.x.x.x, localhost and ::1. Look-alike names such as 127.example.org
             // are refused. Percent escapes, semicolons, underscores, non-ASCII, zone ids, bad
             // brackets, spaces, tabs, other schemes and scheme-less text are refused. A
             // repository must be exactly owner/name: one part, three parts or a space are
             // refused.
             Case{"http://127.0.0.1:41234", true, false},
             Case{"https://api.grace-church.org/", true, false},
             Case{"HTTPS://API.example.org/base", true, false},
             Case{"http://[::1]:5757", true, false},
             Case{"http://localhost:5757/", true, false},
             Case{"http://127.8.9.10", true, false},
             Case{"https://10.0.0.5:8443", true, false},
             Case{"https://[2001:db8::7]/api", true, false},
             Case{"https://user@api.example.org", true, false},
             // Plain http only on loopback.
             Case{"http://api.example.org", false, false},
             Case{"http://10.0.0.5:8080", false, false},
             Case{"http://127.example.org", false, false},
             Case{"http://localhost.example.org", false, false},
             // GLib would decode these hosts into something else, or they are not names at all.
             Case{"https://x;report-uri%20https%3A%2F%2Fevil%2Fr", false, false},
             Case{"https://ex%61mple.org", false, false},
             Case{"http://127.0.0.1%2eevil.example", false, false},
             Case{"https://[fe80::1%25eth0]/", false, false},
             Case{"https://x;report-uri", false, false},
             Case{"https://api_example.org", false, false},
             Case{"https://b\xc3\xbc"
                  "cher.example",
                  false, false},
             Case{"https://[not-an-address]", false, false},
             Case{"ftp://files.example.org", false, false},
             Case{"api.example.org", false, false},
             Case{"/api", false, false},
             Case{"http://", false, false},
             Case{"https://exa mple.org", false, false},
             Case{"javascript:alert(1)", false, false},
             Case{"ws://127.0.0.1:5757", false, false},
             Case{"http://example.org/\tpath", false, false},
             Case{"kovalin/song-packs", false, true},
             Case{"Grace_Church/hymns.v2", false, true},
             Case{"kovalin", false, false},
             Case{"kovalin/song-packs/extra", false, false},
             Case{"kovalin/song packs", false, false},
         }) {
        const auto result = read(every_variable(c.value));
        // JSON quoting matches the warning form, so the tab case appears as \t and a quote as \".
        const std::string quoted = Json(c.value).dump();  // control characters show escaped
        std::string warnings;
        // Expected warnings are built in table order, one line per refused variable, so comparing
        // the whole text also checks the order and count.
        for (const auto& setting : app::runtime_setting_table) {
            const bool address = setting.form == app::SettingForm::web_address;
            const bool accepted = address ? c.address : c.repository;
            // `setting.value` is a pointer to a member of `RuntimeSettings`, applied to this
            // result.
            const auto& value = result.settings.*setting.value;
            if (accepted) {
                EXPECT_EQ(value, c.value) << setting.variable;
                continue;
            }
            // A refused value leaves the member empty rather than partly filled.
            EXPECT_FALSE(value) << setting.variable << " " << c.value;
            warnings += std::string("Warning: ignoring ") + setting.variable + "=" + quoted + ": it must be " +
                        (address ? "an https URL with a plain host name or IP address (http only on loopback)"
                                 : "an owner/name repository") +
                        "\n";
        }
        EXPECT_EQ(result.warnings, warnings);
    }
}

TEST(RuntimeSettings, EachVariableFillsItsOwnSetting) {
    // A distinct value per variable catches a table entry that points at the wrong member; the raw
    // base uses loopback http, which is allowed.
    const auto result = read({{"KOVALIN_API_BASE_URL", "https://a.example"},
                              {"KOVALIN_BIBLE_API_BASE_URL", "https://b.example"},
                              {"KOVALIN_SONG_PACK_API_BASE_URL", "https://c.example"},
                              {"KOVALIN_SONG_PACK_RAW_BASE_URL", "http://127.0.0.1:4000/raw"},
                              {"KOVALIN_SONG_PACK_REPOSITORY", "owner/packs"}});
    EXPECT_EQ(result.settings.api_base_url, "https://a.example");
    EXPECT_EQ(result.settings.bible_api_base_url, "https://b.example");
    EXPECT_EQ(result.settings.song_pack_api_base_url, "https://c.example");
    EXPECT_EQ(result.settings.song_pack_raw_base_url, "http://127.0.0.1:4000/raw");
    EXPECT_EQ(result.settings.song_pack_repository, "owner/packs");
    EXPECT_EQ(result.warnings, "");
}

TEST(RuntimeSettings, UnsetOrEmptyVariablesKeepTheUiDefaultsSilently) {
    // An empty text is treated like an unset variable: no value and no warning.
    for (const auto& environment : {std::map<std::string, std::string>{}, every_variable("")}) {
        const auto result = read(environment);
        for (const auto& setting : app::runtime_setting_table)
            EXPECT_FALSE(result.settings.*setting.value) << setting.variable;
        EXPECT_EQ(result.warnings, "");
    }
}

TEST(RuntimeSettings, PagesReceiveOnlyTheSetValuesAsJson) {
    struct Case {
        app::RuntimeSettings settings;
        const char* script;
    };
    for (const Case& c : {
             // Only the set members appear, under camelCase keys in this order, and the values are
             // JSON-escaped, as the quote in the third case shows.
             Case{{}, "window.__KOVALIN_SETTINGS__ = {};"},
             Case{{.api_base_url = "http://127.0.0.1:41234"},
                  R"(window.__KOVALIN_SETTINGS__ = {"apiBaseUrl":"http://127.0.0.1:41234"};)"},
             Case{{.bible_api_base_url = "https://bible.example.org/"},
                  R"(window.__KOVALIN_SETTINGS__ = {"bibleApiBaseUrl":"https://bible.example.org/"};)"},
             Case{{.api_base_url = "https://a.example/?q=\"</script>", .bible_api_base_url = "http://b.example"},
                  R"(window.__KOVALIN_SETTINGS__ = {"apiBaseUrl":"https://a.example/?q=\"</script>",)"
                  R"("bibleApiBaseUrl":"http://b.example"};)"},
             Case{{.song_pack_api_base_url = "http://127.0.0.1:4000/songpacks/api",
             .song_pack_raw_base_url = "http://127.0.0.1:4000/songpacks/raw",
             .song_pack_repository = "kovalin/song-packs"},
                  R"(window.__KOVALIN_SETTINGS__ = {"songPackApiBaseUrl":"http://127.0.0.1:4000/songpacks/api",)"
                  R"("songPackRawBaseUrl":"http://127.0.0.1:4000/songpacks/raw",)"
                  R"("songPackRepository":"kovalin/song-packs"};)"},
         })
        EXPECT_EQ(app::settings_script(c.settings), c.script);
}

TEST(RuntimeSettings, ContentSecurityPolicyAdmitsTheConfiguredOrigins) {
    struct Case {
        app::RuntimeSettings settings;
        const char* extra_sources;
    };
    for (const Case& c : {
             // The policy gains each address's origin: scheme, lower-cased host and port, with the
             // path dropped. Only `api_base_url` also adds its ws or wss twin. The repository adds
             // nothing, and an origin already added is not repeated, so the last case yields a
             // single pair.
             Case{{}, ""},
             Case{{.api_base_url = "https://api.grace-church.org/v1/"},
                  " https://api.grace-church.org wss://api.grace-church.org"},
             Case{{.api_base_url = "https://10.0.0.5:8080", .bible_api_base_url = "https://Bible.Example.org:8443/api"},
                  " https://10.0.0.5:8080 wss://10.0.0.5:8080 https://bible.example.org:8443"},
             Case{{.api_base_url = "http://localhost:5757"}, " http://localhost:5757 ws://localhost:5757"},
             Case{{.song_pack_api_base_url = "https://api.github.example",
             .song_pack_raw_base_url = "https://raw.example:444/x",
             .song_pack_repository = "owner/packs"},
                  " https://api.github.example https://raw.example:444"},
             Case{{.api_base_url = "http://127.0.0.1:4000",
             .song_pack_api_base_url = "http://127.0.0.1:4000/songpacks/api",
             .song_pack_raw_base_url = "http://127.0.0.1:4000/songpacks/raw",
             .song_pack_repository = "kovalin/song-packs"},
                  " http://127.0.0.1:4000 ws://127.0.0.1:4000"},
         }) {
        // The same built-in hosts are used for both calls, so the only difference is the extra
        // sources.
        const auto hosts = app::build_remote_hosts();
        const auto with_settings = app::content_security_policy(hosts, c.settings);
        EXPECT_EQ(with_settings, app::content_security_policy(hosts) + c.extra_sources);
        // Whatever the settings, the policy must still open with the same default-src directive.
        EXPECT_TRUE(with_settings.starts_with("default-src 'self' kovalin: asset:;")) << with_settings;
    }
}

}  // namespace
}  // namespace kovalin::testing
