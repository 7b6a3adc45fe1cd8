#pragma once

// Settings of an engine changed for a while: each setting set through the scope is saved the
// first time it is set and put back when the scope ends, whether it ends normally or because a
// call inside it raised an error. A caller that changes the margins, the alignment or the
// justification of last lines for one piece of output writes
//
//     SettingsScope scope(engine);
//     scope.Set(&Impaginatore::Align, 1);                     // right
//     scope.Set(&Impaginatore::DoNotGiustifyLastLine, false);
//     engine.DocumentPrintText(text);                         // may raise
//
// and finds Align and DoNotGiustifyLastLine as they were once the scope is left. Only the
// settings set through the scope come back; any other setting the scope's code changes keeps
// its new value. The scope covers the settings that are numbers or Booleans: the margins,
// Interlinea, Align, ScalaMargini, DoNotGiustifyLastLine, ForeColor, Copies and Orientation.
// The font (shared with the caller; reading an empty one creates it), Tag and ChoosenPrinter
// (which the engine never reads while it prints) are not. Scopes nest: an inner one puts back
// the values the outer one set. The engine must outlive the scope.

#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include <impaginatore/engine/Impaginatore.h>

namespace impaginatore {

class SettingsScope {
  public:
    explicit SettingsScope(Impaginatore& engine) : engine_(engine) {}
    ~SettingsScope() {
        for (Entry& entry : saved_)
            std::visit([&](auto value) { Restore(entry.setting, value); }, entry.value);
    }
    SettingsScope(const SettingsScope&) = delete;
    SettingsScope& operator=(const SettingsScope&) = delete;

    // Gives `setting` (a setting of the engine, such as &Impaginatore::DownMargin) the value
    // `value`, saving the value it had when the scope first set it. Setting it again inside
    // the scope changes it without saving again. The only error is running out of memory,
    // raised before the setting changes.
    template <typename T>
    void Set(T Impaginatore::*setting, std::type_identity_t<T> value) {
        static_assert(std::is_arithmetic_v<T>, "only the number and Boolean settings are covered");
        T& field = engine_.*setting;
        if (!IsSaved(&field))
            saved_.push_back({&field, Value(std::in_place_type<T>, field)});
        field = value;
    }

  private:
    // Every type the covered settings have.
    using Value = std::variant<float, int32_t, int16_t, bool>;
    struct Entry {
        void* setting;  // the engine's field
        Value value;    // its value before the scope set it
    };

    bool IsSaved(const void* setting) const {
        for (const Entry& entry : saved_) {
            if (entry.setting == setting)
                return true;
        }
        return false;
    }
    template <typename T>
    static void Restore(void* setting, T value) noexcept {
        *static_cast<T*>(setting) = value;
    }

    Impaginatore& engine_;
    std::vector<Entry> saved_;  // one entry per setting, in the order first set
};

}  // namespace impaginatore
