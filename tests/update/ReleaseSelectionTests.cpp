#include "UpdateTestSupport.h"

#include <update/UpdateRules.h>

using namespace testfeed;

namespace
{
struct SelectionCase
{
    const char* name;
    juce::var feed;
    const char* running;
    const char* skipped;
    const char* expectedVersion; // empty: nothing announced
    std::function<void (const brupdate::Release&)> check;
};

juce::var withProducts (const juce::var& products)
{
    return object ({{"schema", 1}, {"products", products}});
}

juce::var productWithoutPlatform()
{
    // Every key but this platform's entry; another platform's download must not be offered instead.
    const juce::Identifier other (platform() == "mac" ? "windows" : "mac");
    return withProducts (object (
        {{"velto", object ({{"name", "Velto"},
                            {"notes", array ({"x"})},
                            {"critical", true},
                            {other, object ({{"version", "9.0"}, {"url", "https://brindle-audio.com/v"}})}})}}));
}

std::vector<SelectionCase> selectionCases()
{
    return {
        {"newer release", offering ("1.1"), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r)
         {
             EXPECT_EQ (r.id, "velto");
             EXPECT_EQ (r.name, "Velto");
             EXPECT_EQ (r.url, "https://brindle-audio.com/get/velto.pkg");
             EXPECT_FALSE (r.critical);
         }},
        {"same version as running", offering ("1.0.0"), "1.0.0", "", "", {}},
        {"older than running", offering ("0.9"), "1.0.0", "", "", {}},
        {"schema 2", object ({{"schema", 2}, {"products", offering ("1.1")["products"]}}), "1.0.0", "", "", {}},
        {"products is an array", object ({{"schema", 1}, {"products", array ({1})}}), "1.0.0", "", "", {}},
        {"product entry is text", withProducts (object ({{"velto", "1.1"}})), "1.0.0", "", "", {}},
        {"product entry is an array", withProducts (object ({{"velto", array ({"1.1"})}})), "1.0.0", "", "", {}},
        {"no entry for this platform", productWithoutPlatform(), "1.0.0", "", "", {}},
        {"version 0.0", offering ("0.0"), "", "", "", {}},
        {"empty version", offering (""), "", "", "", {}},
        {"version without digits", offering ("beta"), "", "", "", {}},
        {"site-relative download", offering ("1.1", {}, object ({{"url", " /get/v11.pkg "}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.url, "https://brindle-audio.com/get/v11.pkg"); }},
        {"ftp download",
         offering ("1.1", {}, object ({{"url", "ftp://brindle-audio.com/v.pkg"}})),
         "1.0.0",
         "",
         "",
         {}},
        {"plain http download elsewhere",
         offering ("1.1", {}, object ({{"url", "http://brindle-audio.com/v.pkg"}})),
         "1.0.0",
         "",
         "",
         {}},
        {"bare loopback page", offering ("1.1", object ({{"page", "http://127.0.0.1"}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.page, ""); }},
        {"page on this machine over plain HTTP", offering ("1.1", object ({{"page", "http://127.0.0.1:8080/admin"}})),
         "1.0.0", "", "1.1", [] (const brupdate::Release& r) { EXPECT_EQ (r.page, ""); }},
        {"download from this machine over plain HTTP",
         offering ("1.1", {}, object ({{"url", "http://localhost:8080/v.pkg"}})),
         "1.0.0",
         "",
         "",
         {}},
        {"site-relative page", offering ("1.1", object ({{"page", "/velto"}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.page, "https://brindle-audio.com/velto"); }},
        {"notes trimmed and converted", offering ("1.1", object ({{"notes", array ({"  Less hiss  ", "", 3})}})),
         "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) {
             EXPECT_EQ (r.notes, juce::StringArray ({"Less hiss", "3"}));
         }},
        {"notes not an array", offering ("1.1", object ({{"notes", "Less hiss"}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_TRUE (r.notes.isEmpty()); }},
        {"download details",
         offering ("1.1", object ({{"name", "Velto Deluxe"}, {"date", "2026-12-01"}}),
                   object ({{"sha256", "  AB12CD  "}, {"size", (juce::int64)5000000000}})),
         "1.0.0", "", "1.1",
         [] (const brupdate::Release& r)
         {
             EXPECT_EQ (r.name, "Velto Deluxe");
             EXPECT_EQ (r.date, "2026-12-01");
             EXPECT_EQ (r.sha256, "ab12cd");
             EXPECT_EQ (r.size, (juce::int64)5000000000);
         }},
        {"no name",
         withProducts (object (
             {{"velto",
               object ({{platform(), object ({{"version", "1.1"}, {"url", "https://brindle-audio.com/v"}})}})}})),
         "1.0.0", "", "1.1", [] (const brupdate::Release& r) { EXPECT_EQ (r.name, "velto"); }},
        {"null name", offering ("1.1", object ({{"name", juce::var()}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.name, "velto"); }},
        {"blank name", offering ("1.1", object ({{"name", "   "}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.name, "velto"); }},
        {"size beyond any integer", offering ("1.1", {}, object ({{"size", 1e300}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.size, brupdate::kLargestInteger); }},
        {"negative size", offering ("1.1", {}, object ({{"size", -5}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.size, 0); }},
        {"download link that is a shell command",
         offering ("1.1", {}, object ({{"url", "https://example.invalid/$(touch pwned)"}})), "1.0.0", "", "", {}},
        {"download link with a quote",
         offering ("1.1", {}, object ({{"url", "https://example.invalid/\" && touch pwned"}})), "1.0.0", "", "", {}},
        {"page link that is a shell command",
         offering ("1.1", object ({{"page", "https://example.invalid/`touch pwned`"}})), "1.0.0", "", "1.1",
         [] (const brupdate::Release& r) { EXPECT_EQ (r.page, ""); }},
        {"skipped this version", offering ("1.1"), "1.0.0", "1.1", "", {}},
        {"skipped a later version", offering ("1.1"), "1.0.0", "1.2", "", {}},
        {"skipped an older version", offering ("1.2"), "1.0.0", "1.1", "1.2", {}},
        {"critical ignores the skip list", offering ("1.1", object ({{"critical", true}})), "1.0.0", "2.0", "1.1",
         [] (const brupdate::Release& r) { EXPECT_TRUE (r.critical); }},
        // Text is read as its leading whole number, which never overflows on the way.
        {"critical as a number beyond int", offering ("1.1", object ({{"critical", "-2147483648"}})), "1.0.0", "2.0",
         "1.1", [] (const brupdate::Release& r) { EXPECT_TRUE (r.critical); }},
        {"critical as the word true", offering ("1.1", object ({{"critical", " True "}})), "1.0.0", "2.0", "1.1",
         [] (const brupdate::Release& r) { EXPECT_TRUE (r.critical); }},
        {"critical as the text 0", offering ("1.1", object ({{"critical", "0"}})), "1.0.0", "2.0", "", {}},
    };
}

class UpdateReleaseSelection : public UpdateTest
{
};

TEST_F (UpdateReleaseSelection, AnnouncesOnlyWhatTheRulesAllow)
{
    for (const auto& c : selectionCases())
    {
        SCOPED_TRACE (c.name);
        const auto now = testfeed::now();
        writeCache (c.feed, now, now);

        if (juce::String (c.skipped).isNotEmpty())
            writeText (stateFile(), toText (object ({{"skipped", object ({{"velto", c.skipped}})}})));
        else
            stateFile().deleteFile();

        juce::SharedResourcePointer<brupdate::Service> service;
        const auto release = service->availableUpdate ("velto", c.running);
        EXPECT_EQ (release.version, juce::String (c.expectedVersion));

        if (c.check && release.version.isNotEmpty())
            c.check (release);
    }
}

TEST_F (UpdateReleaseSelection, EmptyProductIdAnnouncesNothing)
{
    writeCacheOffering ("1.1");
    juce::SharedResourcePointer<brupdate::Service> service;
    EXPECT_EQ (service->availableUpdate ("", "1.0.0").version, "");
    EXPECT_EQ (service->availableUpdate ("velto", "1.0.0").version, "1.1");
}
} // namespace
