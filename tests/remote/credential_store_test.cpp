// Devices, API keys and the setting in a real database file.

#include <gtest/gtest.h>

#include "db/schema.hpp"
#include "remote/credential_store.hpp"
#include "remote/secret_tokens.hpp"
#include "support/temp_database.hpp"

namespace kovalin::testing {
namespace {

using remote::CredentialKind;

// Opens a real database file in a temporary directory. open() is reused later to reopen the same
// file, so a test can check what was really written.
class CredentialStore : public ::testing::Test {
protected:
    // The connection is built by open(), which needs directory. This works because directory is
    // declared before connection and is therefore constructed first.
    CredentialStore() : connection(open()) {}

    db::Connection open() {
        auto opened = db::open_local_database(directory.path() / db::database_file_name);
        // A failure to open throws, so the fixture fails the test instead of running against no
        // database.
        if (!opened) throw std::runtime_error(opened.error());
        return std::move(*opened);
    }

    // Every text stored in the credential table, to look for a secret in.
    std::string stored_texts() {
        // Joins every column of every row into one text, with '|' between rows. COALESCE matters
        // because in SQLite `||` with a NULL gives NULL, so an unused credential would otherwise
        // vanish from the result.
        auto statement = connection.prepare(
            "SELECT group_concat(id || name || secret_hash || created_at || COALESCE(last_used_at, ''), '|') FROM "
            "remote_credentials");
        EXPECT_TRUE(statement && statement->step().value() == db::Statement::Step::Row);
        // If the column holds no value, for example when there are no rows, value_or("") gives an
        // empty text to search.
        return statement->text_column(0).value_or("");
    }

    TempDirectory directory;
    db::Connection connection;
};

TEST_F(CredentialStore, SettingIsOffOnTheDefaultPortUntilSavedAndThenKept) {
    const auto fresh = remote::read_remote_settings(connection);
    ASSERT_TRUE(fresh) << fresh.error();
    EXPECT_FALSE(fresh->enabled);
    EXPECT_EQ(fresh->port, remote::default_port);

    // Saving twice keeps only the last values. Reading them through a freshly opened connection
    // shows they come from the database file.
    ASSERT_TRUE(remote::save_remote_settings(connection, {true, 52001}));
    ASSERT_TRUE(remote::save_remote_settings(connection, {true, 52002}));
    auto reopened = open();
    const auto kept = remote::read_remote_settings(reopened);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_TRUE(kept->enabled);
    EXPECT_EQ(kept->port, 52002);
}

TEST_F(CredentialStore, OnlyTheHashOfASecretIsStoredAndTheSecretFindsItsRecord) {
    const auto secret = remote::new_secret();
    const auto added =
        remote::add_credential(connection, CredentialKind::ApiKey, "Button box", remote::secret_hash(secret));
    ASSERT_TRUE(added) << added.error();
    EXPECT_EQ(added->name, "Button box");
    EXPECT_FALSE(added->last_used_at);

    // The plain secret must appear nowhere in the table, while its hash must.
    const auto texts = stored_texts();
    EXPECT_EQ(texts.find(secret), std::string::npos);
    EXPECT_NE(texts.find(remote::secret_hash(secret)), std::string::npos);

    // The lookup is by hash. A known hash answers the matching record, now with last_used_at set.
    // An unknown hash is a successful lookup with an empty answer, not an error.
    const auto used = remote::use_credential(connection, remote::secret_hash(secret));
    ASSERT_TRUE(used && *used);
    EXPECT_EQ((*used)->id, added->id);
    EXPECT_EQ((*used)->kind, CredentialKind::ApiKey);
    EXPECT_TRUE((*used)->last_used_at);
    const auto unknown = remote::use_credential(connection, remote::secret_hash(remote::new_secret()));
    ASSERT_TRUE(unknown);
    EXPECT_FALSE(*unknown);
}

TEST_F(CredentialStore, RemovingADeviceOrAllDevicesLeavesKeysAndOtherKinds) {
    const auto phone = remote::add_credential(connection, CredentialKind::Device, "Phone", remote::secret_hash("a"));
    const auto tablet = remote::add_credential(connection, CredentialKind::Device, "Tablet", remote::secret_hash("b"));
    const auto key = remote::add_credential(connection, CredentialKind::ApiKey, "Box", remote::secret_hash("c"));
    ASSERT_TRUE(phone && tablet && key);

    // A key's id does not remove it through the device list.
    EXPECT_FALSE(remote::remove_credential(connection, CredentialKind::Device, key->id).value());
    EXPECT_TRUE(remote::remove_credential(connection, CredentialKind::Device, phone->id).value());
    // Removing the same id a second time reports false.
    EXPECT_FALSE(remote::remove_credential(connection, CredentialKind::Device, phone->id).value());
    // Once its record is removed, the phone's secret no longer finds anything.
    EXPECT_FALSE(remote::use_credential(connection, remote::secret_hash("a")).value());
    ASSERT_EQ(remote::list_credentials(connection, CredentialKind::Device).value().size(), 1u);

    // remove_credentials clears every device in one call, while the API key stays listed.
    ASSERT_TRUE(remote::remove_credentials(connection, CredentialKind::Device));
    EXPECT_TRUE(remote::list_credentials(connection, CredentialKind::Device).value().empty());
    ASSERT_EQ(remote::list_credentials(connection, CredentialKind::ApiKey).value().size(), 1u);
}

}  // namespace
}  // namespace kovalin::testing
