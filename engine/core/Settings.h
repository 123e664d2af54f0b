#pragma once
// Settings that can be overridden on the command line (--set KEY=VALUE). Each key is declared
// once with its kind; an unknown key or a value of the wrong kind is an error at start-up.
// Numbers must be finite and fit their kind (an Int is a C++ int), and a declaration may bound
// them:  Settings::Instance().Declare("splash.minDelay", Kind::Float, "...").AtLeast(0);
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class Settings {
public:
    enum class Kind { Text, Bool, Int, Float, Choice };

    struct Declaration {
        Kind kind = Kind::Text;
        std::vector<std::string> choices;  // for Choice
        std::string help;
        // Inclusive bounds of an Int or Float value; other kinds ignore them.
        std::optional<double> min;
        std::optional<double> max;

        Declaration& AtLeast(double pMin) {
            min = pMin;
            return *this;
        }
        Declaration& AtMost(double pMax) {
            max = pMax;
            return *this;
        }
        Declaration& Between(double pMin, double pMax) { return AtLeast(pMin).AtMost(pMax); }
        // "from 0 to 10", "at least 0", "at most 5"; "" without bounds.
        std::string RangeText() const;
    };

    static Settings& Instance();

    // Declares (or redeclares) a key; the returned declaration takes bounds, and stays valid
    // until the key is declared again or Reset runs.
    Declaration& Declare(const std::string& pKey, Kind pKind, std::string pHelp,
                         std::vector<std::string> pChoices = {});
    bool IsDeclared(const std::string& pKey) const { return _declared.count(pKey) != 0; }
    const std::map<std::string, Declaration>& Declarations() const { return _declared; }

    // "key=value"; returns false with a message on an unknown key or a bad value: one of
    // another kind, NaN, an infinity, a number too large for its kind or outside its bounds.
    // The message names the key and the value.
    bool ApplyAssignment(const std::string& pAssignment, std::string* pError);
    bool Set(const std::string& pKey, const std::string& pValue, std::string* pError);

    bool IsOverridden(const std::string& pKey) const { return _values.count(pKey) != 0; }
    std::optional<std::string> Text(const std::string& pKey) const;
    std::optional<bool> Bool(const std::string& pKey) const;
    std::optional<int> Int(const std::string& pKey) const;
    std::optional<double> Float(const std::string& pKey) const;

    // Convenience: the override when present, else the default.
    std::string TextOr(const std::string& pKey, const std::string& pDefault) const {
        return Text(pKey).value_or(pDefault);
    }
    bool BoolOr(const std::string& pKey, bool pDefault) const { return Bool(pKey).value_or(pDefault); }
    int IntOr(const std::string& pKey, int pDefault) const { return Int(pKey).value_or(pDefault); }
    double FloatOr(const std::string& pKey, double pDefault) const { return Float(pKey).value_or(pDefault); }

    void ClearValues() { _values.clear(); }
    void Reset() {
        _values.clear();
        _declared.clear();
    }

private:
    std::map<std::string, Declaration> _declared;
    std::map<std::string, std::string> _values;
};

}  // namespace Engine
