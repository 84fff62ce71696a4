// The GLib owners: each handle released once by its own function, errors received and freed.

#include "common/gobject_ptr.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kovalin::testing {
namespace {

// Records every handle that is passed to the release function, in order, so a test can check both
// how many releases happened and which handles they were.
std::vector<int*> released;
void release_counted(int* handle) { released.push_back(handle); }

TEST(GHandle, ReleasesItsHandleOnceWithItsOwnFunctionAndLeavesNullAlone) {
    // The vector is global, so it is cleared in case an earlier test left entries behind.
    released.clear();
    int first = 1;
    int second = 2;
    {
        GHandle<int, release_counted> owner(&first);
        // A null owner going out of scope must not call release, so the final list holds exactly
        // two handles.
        const GHandle<int, release_counted> empty;
        // reset() releases the old handle at once, before the scope ends.
        owner.reset(&second);
        EXPECT_EQ(released, std::vector<int*>{&first});
    }
    EXPECT_EQ(released, (std::vector<int*>{&first, &second}));
}

TEST(GHandle, AddReferenceKeepsAnObjectAliveBesideItsLender) {
    GObjectPtr<GObject> lender(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
    GObjectPtr<GObject> kept = add_reference(lender.get());
    EXPECT_EQ(kept.get(), lender.get());
    // add_reference takes a second reference rather than adopting the lender's, so the count is 2.
    EXPECT_EQ(lender->ref_count, 2u);
    lender.reset();
    EXPECT_EQ(kept->ref_count, 1u);
    // A null object gives back an empty owner.
    EXPECT_FALSE(add_reference<GObject>(nullptr));
}

TEST(GErrorOwner, ReceivesWhatACallReportsAndDropsItBeforeTheNextCall) {
    struct Case {
        const char* uri;
        bool fails;
        const char* message;
    };
    const Case cases[] = {
        {"not a uri", true, "URI is not absolute, and no base URI was provided"},
        {"https://example.org/", false, "unknown error"},
        {"http://[::1", true, "Invalid IPv6 address ‘[::1’ in URI"},
    };
    GErrorOwner error;  // one owner for every call: each call gets an empty slot
    for (const auto& [uri, fails, message] : cases) {
        SCOPED_TRACE(uri);
        // GLib requires the GError slot to be null before a call, so out() has to drop the earlier
        // error first.
        const GHandle<GUri, g_uri_unref> parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, error.out()));
        EXPECT_EQ(static_cast<bool>(error), fails);
        EXPECT_EQ(parsed == nullptr, fails);
        // An empty owner reports "unknown error", as the second case shows.
        EXPECT_EQ(error.message(), message);
    }
}

}  // namespace
}  // namespace kovalin::testing
