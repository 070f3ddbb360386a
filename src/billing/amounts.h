#pragma once

#include "platform/money/money.h"

#include <QString>

namespace pv {

// The amounts every billing screen shares. Money columns keep two decimals; what the invoices
// compute from them (a withholding, a share) is first taken to four decimals, rounding half to
// even, and then stored in a two-decimal column, rounding half away from zero, which is what the
// engine does when a four-decimal figure is assigned to such a column. Everything is exact: no
// binary floating point takes part.

// `rate` per cent of `amount` (rate with two decimals: 15.25 %), through the four-decimal figure.
Money percentOf(Money amount, Money rate);

// A line's amount: units × unit price.
Money lineTotal(int units, Money unitPrice);

// An invoice's withholding: when it applies, the rate is the entity's, the amount that rate of the
// base and the total the base less the amount; otherwise rate, amount 0 and total = base.
struct Withholding {
    Money rate;
    Money amount;
    Money total;
};
Withholding withholding(Money base, bool applies, Money rate);

// What is still to be collected of an invoice (empty values read as 0).
Money outstanding(Money total, Money collected, Money writtenOff);
// Settled: for a total of 0 or more when collected + written off reach it; for a negative total
// (a corrective invoice) when they go down to it.
bool isSettled(Money total, Money collected, Money writtenOff);

// An amount as the invoice lists show it: grouped thousands, always two decimals, the Spanish
// separators, and nothing at all for zero ("1.234,50", "45,50", "-20,00").
QString amountForList(Money amount);
// An amount as messages quote it: "85 euros", "85,5 euros", "-20 euros".
QString eurosText(Money amount);

} // namespace pv
