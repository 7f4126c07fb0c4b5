// The module as a VST3 host first meets it: its exported entry points, the
// factory's own information and the classes the factory lists.

#include "host/HostTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace korvel::host;
using namespace Steinberg;

namespace
{
struct ExpectedClass
{
    const char* category;
    std::array<uint32, 4> cid;
    uint32 classFlags;
    const char* subCategories;
};

constexpr uint32 orvn = 0x4f72766e; // 'Orvn'
constexpr uint32 krvl = 0x4b72766c; // 'Krvl'

// Every class: named "Korvel", vendor "Orvane", version "1.0.0", any number of
// instances, and the SDK version of the VST3 SDK that comes with the JUCE it is
// built against, whose headers these tests include too ("VST 3.7.12" with
// JUCE 8.0.8, "VST 3.7.2" with Debian's JUCE 7.0.5).
const std::vector<ExpectedClass> expectedClasses {
    { kVstAudioEffectClass, { 0xABCDEF01, 0x9182FAEB, orvn, krvl }, Vst::kSimpleModeSupported, "Instrument|Synth" },
    { kVstComponentControllerClass, { 0xABCDEF01, 0x1234ABCD, orvn, krvl }, Vst::kSimpleModeSupported, "Instrument|Synth" },
#if JUCE_MAJOR_VERSION >= 8
    // JUCE 8's wrapper adds a compatibility class; JUCE 7's has none.
    { "Plugin Compatibility Class", { 0xABCDEF01, 0xC0DEF00D, orvn, krvl }, 0, "" },
#endif
};

std::array<uint32, 4> words (const TUID cid)
{
    const auto fuid = FUID::fromTUID (cid);
    return { fuid.getLong1(), fuid.getLong2(), fuid.getLong3(), fuid.getLong4() };
}
} // namespace

TEST (Module, ExportsTheLinuxEntryPointsAndFactory)
{
    auto& module = KorvelModule::get();

    for (const auto* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (module.symbol (name), nullptr) << name;

    EXPECT_EQ (juce::File (KORVEL_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Korvel.so").getFullPathName(),
               juce::File (KORVEL_VST3_BINARY).getFullPathName());
}

TEST (Module, FactoryNamesTheVendorWithUnicodeStringsAndNoContacts)
{
    PFactoryInfo info {};
    ASSERT_EQ (KorvelModule::get().factory().getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Orvane");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
}

TEST (Module, FactoryListsTheClassesInOrderThroughAllThreeFactoryInterfaces)
{
    auto& factory = KorvelModule::get().factory();
    const auto factory2 = queryInterface<IPluginFactory2> (&factory);
    const auto factory3 = queryInterface<IPluginFactory3> (&factory);
    ASSERT_TRUE (factory2);
    ASSERT_TRUE (factory3);

    ASSERT_EQ (factory.countClasses(), (int32) expectedClasses.size());

    for (int32 i = 0; i < (int32) expectedClasses.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "class " << i);
        const auto& expected = expectedClasses[(size_t) i];

        PClassInfo info {};
        ASSERT_EQ (factory.getClassInfo (i, &info), kResultOk);
        EXPECT_EQ (words (info.cid), expected.cid);
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Korvel");

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        EXPECT_EQ (words (info2.cid), expected.cid);
        EXPECT_EQ (info2.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Korvel");
        EXPECT_EQ (info2.classFlags, expected.classFlags);
        EXPECT_STREQ (info2.subCategories, expected.subCategories);
        EXPECT_STREQ (info2.vendor, "Orvane");
        EXPECT_STREQ (info2.version, "1.0.0");
        EXPECT_STREQ (info2.sdkVersion, kVstVersionString);

        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_EQ (words (infoW.cid), expected.cid);
        EXPECT_EQ (infoW.cardinality, PClassInfo::kManyInstances);
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (toStdString (infoW.name), "Korvel");
        EXPECT_EQ (infoW.classFlags, expected.classFlags);
        EXPECT_STREQ (infoW.subCategories, expected.subCategories);
        EXPECT_EQ (toStdString (infoW.vendor), "Orvane");
        EXPECT_EQ (toStdString (infoW.version), "1.0.0");
        EXPECT_EQ (toStdString (infoW.sdkVersion), kVstVersionString);
    }
}

#if JUCE_MAJOR_VERSION >= 8 && __has_include(<pluginterfaces/base/iplugincompatibility.h>)
 #include <pluginterfaces/base/iplugincompatibility.h>

TEST (Module, CompatibilityClassDataIsAnEmptyJsonArray)
{
    auto& factory = KorvelModule::get().factory();
    PClassInfo info {};
    ASSERT_EQ (factory.getClassInfo (2, &info), kResultOk);

    // The interface ID is taken from the header's inline TUID, so that nothing
    // depends on the hosting library defining IPluginCompatibility::iid.
    ComPtr<IPluginCompatibility> compatibility;
    ASSERT_EQ (factory.createInstance (info.cid, IPluginCompatibility_iid, compatibility.put()), kResultOk);

    MemoryStream stream;
    ASSERT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
    EXPECT_EQ (std::string (stream.bytes().begin(), stream.bytes().end()), "[]");
}
#endif

TEST (Module, FactoryCreatesTheAudioModuleAndItsController)
{
    DirectKorvel korvel;

    TUID controllerClass {};
    ASSERT_EQ (korvel.component->getControllerClassId (controllerClass), kResultOk);
    EXPECT_EQ (words (controllerClass), expectedClasses[1].cid);

    // The audio module is no controller, and the controller no audio module.
    EXPECT_FALSE (queryInterface<Vst::IEditController> (korvel.component.get()));
    EXPECT_FALSE (queryInterface<Vst::IComponent> (korvel.controller.get()));
    EXPECT_TRUE (queryInterface<Vst::IAudioProcessor> (korvel.component.get()));
}
