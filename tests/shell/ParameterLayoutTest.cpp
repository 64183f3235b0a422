#include <gtest/gtest.h>

#include "ParameterLayout.h"
#include "PluginProcessor.h"

#include <limits>

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    const char* label;
    float defaultValue;
    const char* defaultText;
};

constexpr ExpectedParameter kExpected[]{
    {"wobble", "Wobble", "%", 25.0f, "25 %"}, {"wear", "Wear", "%", 30.0f, "30 %"},
    {"mix", "Mix", "%", 100.0f, "100 %"},     {"tape", "Tape Type", "", 0.0f, "Ferric"},
    {"drive", "Drive", "%", 0.0f, "0 %"},
};
} // namespace

TEST (ParameterLayout, ListsFiveParametersInHostOrder)
{
    VeltoProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 5);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = kExpected[i];
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (processor.apvts.getRawParameterValue (expected.id)->load(), expected.defaultValue);
    }
}

TEST (ParameterLayout, PercentagesShareOneLinearRange)
{
    VeltoProcessor processor;

    for (auto* id : {"wobble", "wear", "mix", "drive"})
    {
        SCOPED_TRACE (id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (processor.apvts.getParameter (id));
        ASSERT_NE (parameter, nullptr);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, 0.0f);
        EXPECT_EQ (range.end, 100.0f);
        EXPECT_FLOAT_EQ (range.interval, 0.1f);
        EXPECT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (0.5f), 50.0f);
    }
}

TEST (ParameterLayout, TapeIsAThreeWayChoiceOverTheSharedList)
{
    ASSERT_EQ (veltoparam::tapeChoices, juce::StringArray ({"Ferric", "Chrome", "Metal"}));

    VeltoProcessor processor;
    auto* tape = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter ("tape"));
    ASSERT_NE (tape, nullptr);
    EXPECT_EQ (tape->choices, veltoparam::tapeChoices);

    juce::AudioProcessorParameter& asHostSeesIt = *tape;

    for (int index = 0; index < 3; ++index)
    {
        const auto normalised = tape->convertTo0to1 ((float)index);
        EXPECT_EQ (asHostSeesIt.getText (normalised, 64), veltoparam::tapeChoices[index]);
        EXPECT_FLOAT_EQ (asHostSeesIt.getValueForText (veltoparam::tapeChoices[index]), normalised);
    }
}

struct PercentTextCase
{
    float value;
    const char* text;
};

class PercentText : public testing::TestWithParam<PercentTextCase>
{
};

TEST_P (PercentText, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ (veltoparam::percentText (GetParam().value, 2), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (ParameterLayout, PercentText,
                          testing::Values (PercentTextCase{0.0f, "0 %"}, PercentTextCase{0.4f, "0 %"},
                                           PercentTextCase{0.49f, "0 %"}, PercentTextCase{0.5f, "1 %"},
                                           PercentTextCase{25.0f, "25 %"}, PercentTextCase{99.5f, "100 %"},
                                           PercentTextCase{100.0f, "100 %"}, PercentTextCase{-0.4f, "0 %"},
                                           PercentTextCase{-0.5f, "-1 %"}, PercentTextCase{-12.6f, "-13 %"},
                                           // Values a host may ask about but no percentage holds: defined text, no
                                           // undefined float-to-int conversion.
                                           PercentTextCase{std::numeric_limits<float>::quiet_NaN(), "0 %"},
                                           PercentTextCase{std::numeric_limits<float>::infinity(), "1000000 %"},
                                           PercentTextCase{-std::numeric_limits<float>::infinity(), "-1000000 %"},
                                           PercentTextCase{3.0e9f, "1000000 %"},
                                           PercentTextCase{-std::numeric_limits<float>::max(), "-1000000 %"}));

TEST (ParameterLayout, FloatParametersShowTheirValueAsPercentText)
{
    VeltoProcessor processor;
    auto* wear = processor.apvts.getParameter ("wear");

    // Values on the 0.1 grid; the text function itself is checked off the grid above.
    EXPECT_EQ (wear->getText (wear->convertTo0to1 (0.4f), 64), "0 %");
    EXPECT_EQ (wear->getText (wear->convertTo0to1 (0.5f), 64), "1 %");
    EXPECT_EQ (wear->getText (wear->convertTo0to1 (99.5f), 64), "100 %");
    // Typed text goes through JUCE's default parsing: the leading number.
    EXPECT_FLOAT_EQ (wear->convertFrom0to1 (wear->getValueForText ("42 %")), 42.0f);
}

// A bare engine (the renderer's, the engine tests') starts from the parameters' defaults in its own
// units, to the float rounding of the 0.01 scaling.
TEST (ParameterLayout, TheEngineDefaultsAreTheParameterDefaults)
{
    const brindle::Velto::Controls engine;
    EXPECT_FLOAT_EQ (engine.wobble, 0.01f * veltoparam::wobble.defaultValue);
    EXPECT_FLOAT_EQ (engine.wear, 0.01f * veltoparam::wear.defaultValue);
    EXPECT_FLOAT_EQ (engine.mix, 0.01f * veltoparam::mix.defaultValue);
    EXPECT_FLOAT_EQ (engine.drive, 0.01f * veltoparam::drive.defaultValue);
    EXPECT_EQ (engine.tape, static_cast<int> (veltoparam::tape.defaultValue));
}
