#pragma once

#include "Ramifex/Model/State.h"

namespace Ramifex {
namespace Model {

class Rule;

// A pending rule call: the rule and the state it will be applied in.
struct RuleState {
    Rule* rule = nullptr;
    State state;
};

} // namespace Model
} // namespace Ramifex

Q_DECLARE_TYPEINFO(Ramifex::Model::RuleState, Q_MOVABLE_TYPE);
