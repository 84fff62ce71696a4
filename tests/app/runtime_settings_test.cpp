#include "app/runtime_settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "app/config.hpp"
#include "shell/json.hpp"

namespace kovalin::testing {
namespace {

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

TEST(RuntimeSettings, AcceptsAbsoluteHttpAndHttpsUrlsAndIgnoresTheRestWithAWarning) {
    struct Case {
        const char* value;
        bool accepted;
    };
    for (const Case& c :
         {Case{"http://127.0.0.1:41234", true}, Case{"https://api.grace-church.org/", true},
          Case{"HTTPS://API.example.org/base", true}, Case{"http://[::1]:5757", true},
          Case{"ftp://files.example.org", false}, Case{"api.example.org", false}, Case{"/api", false},
          Case{"http://", false}, Case{"https://exa mple.org", false}, Case{"javascript:alert(1)", false},
          Case{"ws://127.0.0.1:5757", false}, Case{"http://example.org/\tpath", false}}) {
        const auto result = read({{"KOVALIN_API_BASE_URL", c.value}, {"KOVALIN_BIBLE_API_BASE_URL", c.value}});
        if (c.accepted) {
            EXPECT_EQ(result.settings.api_base_url, c.value);
            EXPECT_EQ(result.settings.bible_api_base_url, c.value);
            EXPECT_EQ(result.warnings, "");
        } else {
            EXPECT_FALSE(result.settings.api_base_url) << c.value;
            EXPECT_FALSE(result.settings.bible_api_base_url) << c.value;
            const std::string quoted = Json(c.value).dump();  // control characters show escaped
            EXPECT_EQ(result.warnings, "Warning: ignoring KOVALIN_API_BASE_URL=" + quoted +
                                           ": it must be an absolute http or https URL\n"
                                           "Warning: ignoring KOVALIN_BIBLE_API_BASE_URL=" +
                                           quoted + ": it must be an absolute http or https URL\n");
        }
    }
}

TEST(RuntimeSettings, UnsetOrEmptyVariablesKeepTheUiDefaultsSilently) {
    for (const auto& environment :
         {std::map<std::string, std::string>{}, std::map<std::string, std::string>{{"KOVALIN_API_BASE_URL", ""}}}) {
        const auto result = read(environment);
        EXPECT_FALSE(result.settings.api_base_url);
        EXPECT_FALSE(result.settings.bible_api_base_url);
        EXPECT_EQ(result.warnings, "");
    }
}

TEST(RuntimeSettings, PagesReceiveOnlyTheSetValuesAsJson) {
    struct Case {
        app::RuntimeSettings settings;
        const char* script;
    };
    for (const Case& c : {
             Case{{}, "window.__KOVALIN_SETTINGS__ = {};"},
             Case{{"http://127.0.0.1:41234", std::nullopt},
                  R"(window.__KOVALIN_SETTINGS__ = {"apiBaseUrl":"http://127.0.0.1:41234"};)"},
             Case{{std::nullopt, "https://bible.example.org/"},
                  R"(window.__KOVALIN_SETTINGS__ = {"bibleApiBaseUrl":"https://bible.example.org/"};)"},
             Case{{"https://a.example/?q=\"</script>", "http://b.example"},
                  R"(window.__KOVALIN_SETTINGS__ = {"apiBaseUrl":"https://a.example/?q=\"</script>",)"
                  R"("bibleApiBaseUrl":"http://b.example"};)"},
         })
        EXPECT_EQ(app::settings_script(c.settings), c.script);
}

TEST(RuntimeSettings, ContentSecurityPolicyAdmitsTheConfiguredOrigins) {
    struct Case {
        app::RuntimeSettings settings;
        const char* extra_sources;
    };
    for (const Case& c : {
             Case{{}, ""},
             Case{{"https://api.grace-church.org/v1/", std::nullopt},
                  " https://api.grace-church.org wss://api.grace-church.org"},
             Case{{"http://10.0.0.5:8080", "https://Bible.Example.org:8443/api"},
                  " http://10.0.0.5:8080 ws://10.0.0.5:8080 https://bible.example.org:8443"},
         }) {
        const auto hosts = app::build_remote_hosts();
        const auto with_settings = app::content_security_policy(hosts, c.settings);
        EXPECT_EQ(with_settings, app::content_security_policy(hosts) + c.extra_sources);
        EXPECT_TRUE(with_settings.starts_with("default-src 'self' kovalin: asset:;")) << with_settings;
    }
}

}  // namespace
}  // namespace kovalin::testing
