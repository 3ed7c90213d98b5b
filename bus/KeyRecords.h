#pragma once
// "TranslateAccelerators": a key press inside an editor, handed to the window
// that embeds it so its own keyboard shortcuts work there too. The receiver
// matches key and modifiers against its shortcuts and answers 1 when one ran.
#include <cstddef>
#include <cstdint>

struct KeyMessage {
    static constexpr std::uint32_t kKeyDown = 0x0100;
    // Modifier bits: the same values as Qt::KeyboardModifier, so a receiver
    // can cast them back.
    static constexpr std::uint32_t kShift = 0x02000000;
    static constexpr std::uint32_t kControl = 0x04000000;
    static constexpr std::uint32_t kAlt = 0x08000000;
    static constexpr std::uint32_t kMeta = 0x10000000;

    std::uint32_t message = kKeyDown;
    std::int32_t key = 0;         // Qt::Key of the press
    std::uint32_t modifiers = 0;  // the bits above
    std::uint32_t nativeKey = 0;  // the platform's key code, 0 when unknown
};
static_assert(offsetof(KeyMessage, key) == 4);
static_assert(offsetof(KeyMessage, modifiers) == 8);
static_assert(sizeof(KeyMessage) == 16, "KeyMessage layout");
