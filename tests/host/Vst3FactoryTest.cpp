/*
 * Loads the built VST3 binary once per suite with dlopen, calls its ModuleEntry and
 * GetPluginFactory exports, and shares the module handle and factory through the static fields of
 * the Vst3Factory fixture. The tests check the exported symbols, the factory record, and the three
 * class records, which must agree across the plain, extended and Unicode query forms. Component
 * and compatibility instances are created through the factory and released before each test ends.
 * The last test feeds crafted state blobs into setState on a thread with a 256 KiB stack and
 * requires the saved state to stay byte-identical. It then checks that an ordinary restore is
 * saved back in canonical form.
 */
#include "RawVst3Host.h"

#include <gtest/gtest.h>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/iplugincompatibility.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Steinberg;
using rawvst3::idFromHex;
using rawvst3::MemoryStream;
using rawvst3::stateBlob;
using rawvst3::withWrapperTrailer;

namespace
{
using GetFactoryFunction = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryFunction = bool (*) (void*);
using ModuleExitFunction = bool (*)();

// Renders a 16-byte class id as 32 upper-case hex digits, high nibble first, so byte 0xAB becomes
// "AB". This is the same form as the id constants below and as the input to idFromHex.
std::string hex (const TUID id)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;

    for (int i = 0; i < 16; ++i)
    {
        const auto byte = static_cast<unsigned char> (id[i]);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }

    return text;
}

// Narrows a NUL-terminated UTF-16 string to ASCII for comparison. Each unit of 128 or above
// becomes '?', so an unexpected non-ASCII character still makes the comparison fail.
std::string ascii (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 128 ? static_cast<char> (*text) : '?';

    return result;
}

// One expected class record. kClasses lists them in the order the factory reports them, so an
// index into it is also a getClassInfo index.
struct ExpectedClass
{
    const char* id;
    const char* category;
    const char* subCategories;
};

constexpr const char* kComponentId = "ABCDEF019182FAEB42726E64566C7478";
constexpr const char* kControllerId = "ABCDEF011234ABCD42726E64566C7478";
constexpr const char* kCompatibilityId = "ABCDEF01C0DEF00D42726E64566C7478";

// Three entries, matching countClasses() and the parameter values 0, 1 and 2 given to
// Vst3FactoryClass; the compatibility class expects an empty sub-category string.
constexpr ExpectedClass kClasses[]{
    {kComponentId, "Audio Module Class", "Fx|Modulation|Distortion"},
    {kControllerId, "Component Controller Class", "Fx|Modulation|Distortion"},
    {kCompatibilityId, "Plugin Compatibility Class", ""},
};
} // namespace

class Vst3Factory : public testing::Test
{
protected:
    // Runs once before the suite. RTLD_NOW resolves every symbol at load, so a missing import
    // fails here. ModuleEntry must succeed before GetPluginFactory's result is used, and a failing
    // ASSERT returns early and leaves factory null.
    static void SetUpTestSuite()
    {
        module = dlopen (VELTO_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (module, nullptr) << dlerror();

        auto entry = reinterpret_cast<ModuleEntryFunction> (dlsym (module, "ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactoryFunction> (dlsym (module, "GetPluginFactory"));
        ASSERT_NE (entry, nullptr);
        ASSERT_NE (getFactory, nullptr);
        ASSERT_TRUE (entry (module));

        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    // The module stays mapped: JUCE inside it may still own threads and singletons at exit.
    static void TearDownTestSuite()
    {
        if (factory != nullptr)
            factory->release();

        if (auto exit = reinterpret_cast<ModuleExitFunction> (dlsym (module, "ModuleExit")))
            exit();
    }

    // Asks the factory for another interface by iid and casts the result to Interface, or returns
    // null when queryInterface does not return kResultOk. A returned interface carries a reference
    // that the caller gives back with release.
    template <typename Interface> Interface* queryFactory (const TUID iid)
    {
        void* result = nullptr;
        return factory->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
    }

    // Both are set by SetUpTestSuite and shared by every test in both fixtures; they stay in use
    // until TearDownTestSuite.
    static inline void* module = nullptr;
    static inline IPluginFactory* factory = nullptr;
};

TEST_F (Vst3Factory, ExportsOnlyTheEntryPoints)
{
    EXPECT_NE (dlsym (module, "ModuleExit"), nullptr);
    // JUCE's own plug-in hook and the macOS entry points stay out of the Linux symbol table.
    EXPECT_EQ (dlsym (module, "_Z18createPluginFilterv"), nullptr);
    EXPECT_EQ (dlsym (module, "bundleEntry"), nullptr);
}

TEST_F (Vst3Factory, FactoryRecordNamesTheVendor)
{
    PFactoryInfo info{};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Brindle");
    // rfind starting at position 0 can only match at index 0, so this is a prefix test on the url.
    EXPECT_EQ (std::string (info.url).rfind ("https://", 0), 0u) << info.url;
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (factory->countClasses(), 3);
}

// Parameterized on a class index, so one test body runs once for each entry in kClasses.
class Vst3FactoryClass : public Vst3Factory, public testing::WithParamInterface<int>
{
};

// Reads one class through IPluginFactory, IPluginFactory2 and IPluginFactory3. Id, category, name
// and cardinality must agree in all three forms, and flags, sub-categories, vendor, version and
// SDK version must agree between the extended and Unicode forms.
TEST_P (Vst3FactoryClass, RecordsAgreeInPlainExtendedAndUnicodeForm)
{
    const auto index = GetParam();
    const auto& expected = kClasses[index];

    PClassInfo plain{};
    ASSERT_EQ (factory->getClassInfo (index, &plain), kResultOk);
    EXPECT_EQ (hex (plain.cid), expected.id);
    EXPECT_STREQ (plain.category, expected.category);
    EXPECT_STREQ (plain.name, "Velto");
    EXPECT_EQ (plain.cardinality, 0x7FFFFFFF);

    // Each extended interface comes from queryFactory and is released at the end of its block,
    // giving back the reference the query took.
    auto* factory2 = queryFactory<IPluginFactory2> (IPluginFactory2_iid);
    ASSERT_NE (factory2, nullptr);
    PClassInfo2 extended{};
    ASSERT_EQ (factory2->getClassInfo2 (index, &extended), kResultOk);
    EXPECT_EQ (hex (extended.cid), expected.id);
    EXPECT_STREQ (extended.category, expected.category);
    EXPECT_STREQ (extended.name, "Velto");
    EXPECT_EQ (extended.cardinality, 0x7FFFFFFF);
    EXPECT_EQ (extended.classFlags, 0u);
    EXPECT_STREQ (extended.subCategories, expected.subCategories);
    EXPECT_STREQ (extended.vendor, "Brindle");
    EXPECT_STREQ (extended.version, "1.0.0");
    EXPECT_STREQ (extended.sdkVersion, "VST 3.7.12");
    factory2->release();

    auto* factory3 = queryFactory<IPluginFactory3> (IPluginFactory3_iid);
    ASSERT_NE (factory3, nullptr);
    PClassInfoW wide{};
    ASSERT_EQ (factory3->getClassInfoUnicode (index, &wide), kResultOk);
    EXPECT_EQ (hex (wide.cid), expected.id);
    EXPECT_STREQ (wide.category, expected.category);
    EXPECT_EQ (ascii (wide.name), "Velto");
    EXPECT_EQ (wide.cardinality, 0x7FFFFFFF);
    EXPECT_EQ (wide.classFlags, 0u);
    EXPECT_STREQ (wide.subCategories, expected.subCategories);
    EXPECT_EQ (ascii (wide.vendor), "Brindle");
    EXPECT_EQ (ascii (wide.version), "1.0.0");
    EXPECT_EQ (ascii (wide.sdkVersion), "VST 3.7.12");
    factory3->release();
}

INSTANTIATE_TEST_SUITE_P (Vst3Factory, Vst3FactoryClass, testing::Values (0, 1, 2));

// The ids below are not listed by the factory, though the first two share a head or a tail with
// the real ids.
TEST_F (Vst3Factory, UnknownClassIdsGetNoInterface)
{
    const char* unknownIds[]{
        "ABCDEF019182FAEB42726E6400000000",
        "0101ABABABCDEF0142726E64566C7478",
        "00000000000000000000000000000000",
    };

    for (auto* id : unknownIds)
    {
        const auto cid = idFromHex (id);
        // Pre-set to a non-null value so the check below proves that createInstance writes null on
        // failure instead of leaving the output untouched.
        void* object = reinterpret_cast<void*> (1);
        EXPECT_EQ (factory->createInstance (cid.data(), Vst::IComponent_iid, &object), kNoInterface) << id;
        EXPECT_EQ (object, nullptr) << id;
    }
}

TEST_F (Vst3Factory, ComponentNamesItsController)
{
    // createInstance takes the 16 raw bytes that idFromHex decodes from the hex constant. The
    // component must then report the controller class listed second in kClasses.
    const auto cid = idFromHex (kComponentId);
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (cid.data(), Vst::IComponent_iid, &object), kResultOk);
    auto* component = static_cast<Vst::IComponent*> (object);

    TUID controller{};
    ASSERT_EQ (component->getControllerClassId (controller), kResultOk);
    EXPECT_EQ (hex (controller), kControllerId);
    component->release();
}

TEST_F (Vst3Factory, CompatibilityClassListsNoReplacedClasses)
{
    const auto cid = idFromHex (kCompatibilityId);
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (cid.data(), IPluginCompatibility_iid, &object), kResultOk);
    auto* compatibility = static_cast<IPluginCompatibility*> (object);

    // MemoryStream collects what the interface writes into its data string. An empty JSON array
    // means no replaced classes are declared.
    MemoryStream stream;
    EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    EXPECT_EQ (stream.data, "[]");
    compatibility->release();
}

namespace
{
// Concatenates text count times; a count of zero or less gives an empty string.
std::string repeated (const std::string& text, int count)
{
    std::string result;

    for (int i = 0; i < count; ++i)
        result += text;

    return result;
}

// A value tree of type "a" nested `levels` deep, in JUCE's binary form: name, no properties, one child.
std::string nestedValueTree (int levels)
{
    // The first levels - 1 copies are 5 bytes each and the closing node is 4. So nestedValueTree
    // (40000) is 5 * 39999 + 4 = 199999 bytes, which is the size WrapperTrailerNestedDeep claims.
    // A levels of 0 or 1 both give a single node.
    return repeated (std::string ("a\0\0\x01\x01", 5), levels - 1) + std::string ("a\0\0\0", 4);
}

// Hosts restore projects on threads of their own, some with small stacks; there a parser that
// recursed once per level of nesting would overflow long before any size limit.
void runOnSmallStack (const std::function<void()>& work)
{
    // Set explicitly, because the default thread stack is typically much larger and would hide
    // deep recursion.
    constexpr size_t stackBytes = 256 * 1024;
    pthread_attr_t attributes;
    ASSERT_EQ (pthread_attr_init (&attributes), 0);
    ASSERT_EQ (pthread_attr_setstacksize (&attributes, stackBytes), 0);

    pthread_t thread;
    // A capture-less lambda converts to the plain function pointer that pthread_create needs. The
    // job pointer is the caller's std::function, which stays alive until pthread_join returns.
    const auto run = [] (void* job) -> void*
    {
        (*static_cast<const std::function<void()>*> (job))();
        return nullptr;
    };
    ASSERT_EQ (pthread_create (&thread, &attributes, run, const_cast<std::function<void()>*> (&work)), 0);
    // Joining before returning keeps work, and everything it captures by reference, alive for the
    // whole run.
    pthread_join (thread, nullptr);
    pthread_attr_destroy (&attributes);
}

// A named state blob; the name is streamed into failure messages so that a failing case can be
// told apart.
struct CraftedState
{
    const char* name;
    std::string blob;
};

// Deep nesting, plain and hidden from a scan that reads markup differently from JUCE's parser.
std::vector<CraftedState> craftedStates()
{
    // deep (n) opens n nested elements and never closes them, so deep (70000) is 210000 bytes of
    // markup.
    const auto deep = [] (int levels) { return repeated ("<a>", levels); };
    const std::string children = "<PARAM id=\"mix\" value=\"40.0\"/>";

    // Depths run on both sides of the size cap the first two names refer to. Several cases put the
    // nesting inside quotes, an entity or malformed byte sequences. The wrapper trailer cases
    // claim sizes of 1000000 bytes, 2^64 - 9 bytes, and the 199999 bytes of the nested tree they
    // carry.
    return {
        {"NestedBeyondTheSizeCap", stateBlob ("<PARAMS>" + deep (70000))},
        {"NestedWithinTheSizeCap", stateBlob ("<PARAMS>" + deep (20000))},
        {"EntityRunningPastItsQuote", stateBlob ("<PARAMS v=\"&q\" w=' ;\" >" + deep (15000) + "'>")},
        {"DocumentTypeEntity",
         stateBlob ("<!DOCTYPE PARAMS [<!ENTITY e \"" + deep (15000) + "\">]><PARAMS>&e;" + children + "</PARAMS>")},
        {"OverlongLessThan", stateBlob ("<PARAMS>" + repeated ("\xC0\xBC"
                                                               "a>",
                                                               15000))},
        {"LeadByteSwallowingAQuote", stateBlob ("<PARAMS v=\"\xC3\" w=\">" + deep (15000) + "\">")},
        {"UnknownEntityOfTags", stateBlob ("<PARAMS>&" + deep (15000) + ";")},
        {"WrapperTrailerClaimingMoreThanTheState", withWrapperTrailer (stateBlob ("<PARAMS/>"), "", 1000000)},
        {"WrapperTrailerWrappingTheSizeRound", withWrapperTrailer (stateBlob ("<PARAMS/>"), "", ~(uint64)0 - 8)},
        {"WrapperTrailerNestedDeep",
         withWrapperTrailer (stateBlob ("<PARAMS/>"), nestedValueTree (40000), 5 * 40000 - 1)},
    };
}

// Saves the component's current state into a fresh stream and returns the bytes. A failing
// getState is reported, but the test goes on with whatever was written.
std::string savedState (Vst::IComponent& component)
{
    MemoryStream out;
    EXPECT_EQ (component.getState (&out), kResultOk);
    return out.data;
}

// The result starts at kInternalError, so a run that never reaches setState still reports a
// failure value. The stream is built inside the thread, so the whole restore runs on the small
// stack.
tresult restoreOnSmallStack (Vst::IComponent& component, const std::string& blob)
{
    tresult result = kInternalError;
    runOnSmallStack (
        [&]
        {
            MemoryStream in (blob);
            result = component.setState (&in);
        });
    return result;
}
} // namespace

// The component is initialized with no host context. Its saved state before any restore is the
// reference that every crafted blob is compared against.
TEST_F (Vst3Factory, CraftedStatesOnASmallStackLeaveTheParametersAlone)
{
    const auto cid = idFromHex (kComponentId);
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (cid.data(), Vst::IComponent_iid, &object), kResultOk);
    auto* component = static_cast<Vst::IComponent*> (object);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    const auto before = savedState (*component);

    for (const auto& crafted : craftedStates())
    {
        // The result is ignored. A rejected blob and an accepted one that changes nothing both
        // pass, as long as the saved state stays byte-identical.
        restoreOnSmallStack (*component, crafted.blob);
        EXPECT_EQ (savedState (*component), before) << crafted.name;
    }

    // An ordinary restore on the same thread still works, and what is held is saved back canonical.
    const auto restored = stateBlob ("<params><PARAM id=\"wobble\" value=\"60\"/><PARAM id=\"wear\" value=\"70\"/>"
                                     "<PARAM id=\"mix\" value=\"5\"/><PARAM id=\"mix\" value=\"40\"/>"
                                     "<PARAM id=\"tape\" value=\"2\"/><PARAM id=\"drive\" value=\"nan\"/>"
                                     "<extra/></params>");
    // The blob has a lower-case root tag, lists mix twice, gives drive the value nan and adds an
    // unknown element. The expected text shows the root saved as PARAMS, entries sorted by id, the
    // later mix of 40 kept, drive saved as 0.0 and the extra element dropped.
    EXPECT_EQ (restoreOnSmallStack (*component, restored), kResultTrue);

    const auto saved = savedState (*component);
    // Skips the first 8 bytes, which come before the XML text, and stops at the first NUL after
    // them, so any bytes past the text are left out of the comparison.
    const auto text = saved.substr (8, saved.find ('\0', 8) - 8);
    EXPECT_EQ (text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMS>"
                     "<PARAM id=\"drive\" value=\"0.0\"/>"
                     "<PARAM id=\"mix\" value=\"40.0\"/>"
                     "<PARAM id=\"tape\" value=\"2.0\"/>"
                     "<PARAM id=\"wear\" value=\"70.0\"/>"
                     "<PARAM id=\"wobble\" value=\"60.0\"/>"
                     "</PARAMS>");

    // terminate pairs with the initialize above and comes before the last reference is released.
    component->terminate();
    component->release();
}
