#pragma once

namespace vell {

// The system's alert sound: what the person hears when the application refuses what they typed. Any thread.
class SystemSound {
public:
    virtual ~SystemSound() = default;

    // Plays the alert sound once.
    virtual void beep() = 0;
};

}  // namespace vell
