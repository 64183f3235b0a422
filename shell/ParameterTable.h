#pragma once

#include <array>

// The plug-in's parameters, one row each: what the layout builds, the processor reads, the editor
// attaches to and saved projects store. No JUCE here, so that tools and tests read the same rows.
namespace veltoparam
{

enum class Kind
{
    percent, // 0 to 100 in steps of 0.1, shown as "25 %"; the engine gets 0.01 times the value
    choice   // an index into tapeChoices, shown as its name
};

struct Parameter
{
    const char* id;   // the key in hosts' automation and saved projects: never changes
    const char* name; // as hosts list it
    Kind kind;
    float defaultValue; // a percentage, or a choice index
};

inline constexpr float percentMinimum = 0.0f;
inline constexpr float percentMaximum = 100.0f;
inline constexpr float percentStep = 0.1f;

inline constexpr Parameter wobble{"wobble", "Wobble", Kind::percent, 25.0f};
inline constexpr Parameter wear{"wear", "Wear", Kind::percent, 30.0f};
inline constexpr Parameter mix{"mix", "Mix", Kind::percent, 100.0f};
inline constexpr Parameter tape{"tape", "Tape Type", Kind::choice, 0.0f};
inline constexpr Parameter drive{"drive", "Drive", Kind::percent, 0.0f};

// In the order hosts list them.
inline constexpr std::array<Parameter, 5> all{wobble, wear, mix, tape, drive};

// The tape parameter's raw value as an index into tapeChoices. Clamping before the conversion
// keeps NaN and huge values out of the float-to-int cast, where they would be undefined; for
// finite values it equals truncation then clamping.
constexpr int tapeIndexFromRaw (float raw) noexcept
{
    const auto limited = raw > 0.0f ? (raw < 2.0f ? raw : 2.0f) : 0.0f;
    return static_cast<int> (limited);
}

// The type of the saved state's root.
inline constexpr const char* stateType = "PARAMS";

} // namespace veltoparam
