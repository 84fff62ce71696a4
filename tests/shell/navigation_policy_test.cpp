/*
 * Tests decide_navigation, which sorts a URI into Allow, OpenExternally or Refuse according to how
 * the navigation was caused. It also tests is_app_page, which tells whether a URI is one of the
 * app's own pages. Two origin sets are compared: a release set without a dev server and a dev
 * build that also trusts one localhost origin. In these cases only Page navigations are ever
 * allowed. New windows at most open externally, and every drop case is refused.
 */
#include "shell/navigation_policy.hpp"

#include <gtest/gtest.h>

namespace kovalin::testing {
namespace {

using shell::NavigationCause;
using shell::NavigationDecision;

const shell::AppOrigins release{};
// The dev origin must match scheme, host and port exactly; a different port or https goes to the
// browser instead.
const shell::AppOrigins dev_build{"http://localhost:1420/"};

TEST(NavigationPolicy, PagesStayInTheAppWebLinksGoToTheBrowserEverythingElseIsRefused) {
    struct Case {
        const char* uri;
        NavigationDecision release;
        NavigationDecision dev_build;
    };
    const auto allow = NavigationDecision::Allow;
    const auto external = NavigationDecision::OpenExternally;
    const auto refuse = NavigationDecision::Refuse;
    // Scheme and host compare case-insensitively, but another host, a port or userinfo is refused.
    // Other http(s) URLs open externally, while file, data, javascript, about, blob, mailto, a
    // hostless http and a relative reference are refused in both builds.
    for (const Case& c : {
             Case{"kovalin://app/index.html", allow, allow},
             Case{"kovalin://app/#/presenter-display", allow, allow},
             Case{"KOVALIN://APP/index.html", allow, allow},
             Case{"kovalin://other/index.html", refuse, refuse},
             Case{"kovalin://app.evil/index.html", refuse, refuse},
             Case{"kovalin://app:8080/index.html", refuse, refuse},
             Case{"kovalin://evil@app/index.html", refuse, refuse},
             Case{"https://kovalin.app/download", external, external},
             Case{"http://example.org/", external, external},
             Case{"http://localhost:1420/#/bible", external, allow},
             Case{"http://localhost:1421/", external, external},
             Case{"https://localhost:1420/", external, external},
             Case{"file:///etc/passwd", refuse, refuse},
             Case{"file:///home/user/Sermon.pdf", refuse, refuse},
             Case{"data:text/html,<script>alert(1)</script>", refuse, refuse},
             Case{"javascript:alert(1)", refuse, refuse},
             Case{"about:blank", refuse, refuse},
             Case{"about:srcdoc", refuse, refuse},
             Case{"blob:kovalin://app/5f0c", refuse, refuse},
             Case{"mailto:pastor@example.org", refuse, refuse},
             Case{"http://", refuse, refuse},
             Case{"index.html", refuse, refuse},
             Case{"", refuse, refuse},
         }) {
        EXPECT_EQ(shell::decide_navigation(c.uri, NavigationCause::Page, release), c.release) << c.uri;
        EXPECT_EQ(shell::decide_navigation(c.uri, NavigationCause::Page, dev_build), c.dev_build) << c.uri;
    }
}

TEST(NavigationPolicy, NewWindowsNeverOpenInsideTheApp) {
    // Even the app's own page is refused when it asks for a new window.
    EXPECT_EQ(shell::decide_navigation("kovalin://app/index.html", NavigationCause::NewWindow, release),
              NavigationDecision::Refuse);
    EXPECT_EQ(shell::decide_navigation("https://kovalin.app/", NavigationCause::NewWindow, release),
              NavigationDecision::OpenExternally);
    EXPECT_EQ(shell::decide_navigation("file:///tmp/x.html", NavigationCause::NewWindow, release),
              NavigationDecision::Refuse);
}

TEST(NavigationPolicy, DroppedFilesAndLinksNeverReplaceTheApp) {
    // Dev origins are used here, yet even the app page is refused, so a drop never replaces the
    // page.
    for (const auto* uri : {"file:///home/user/notes.txt", "https://example.org/", "kovalin://app/index.html"})
        EXPECT_EQ(shell::decide_navigation(uri, NavigationCause::Drop, dev_build), NavigationDecision::Refuse) << uri;
}

TEST(NavigationPolicy, OnlyAppPagesAreKovalinsOwn) {
    for (const auto* own : {"kovalin://app/index.html", "kovalin://app/"})
        EXPECT_TRUE(shell::is_app_page(own, release)) << own;
    for (const auto* foreign :
         {"kovalin://other/", "http://localhost:1420/", "https://evil.example/", "about:blank", "file:///x", ""})
        EXPECT_FALSE(shell::is_app_page(foreign, release)) << foreign;
    // The fragment does not stop the dev origin from counting as the app's own.
    EXPECT_TRUE(shell::is_app_page("http://localhost:1420/#/bible", dev_build));
    // Userinfo before the dev host makes the URI foreign even though host and port match.
    EXPECT_FALSE(shell::is_app_page("http://user@localhost:1420/", dev_build));
}

}  // namespace
}  // namespace kovalin::testing
