#pragma once
// Whether a code is still used where marking it deleted would leave a
// record pointing at nothing: a waiting weighing (STAT "1", not marked)
// naming it, or a balance row of it that is not zero. Sellers (table 1)
// and customers (2) are looked for as the party of the weighings of their
// side and in their account table; products (3) and warehouses (5) in the
// weighings of goods and in the stock rows; units (6) in the weighings of
// goods. Other tables are never in use here.
//
// The tables are opened shared in free work areas and closed again; the
// current area is current again afterwards. A table whose file does not
// exist holds no use.

#include <string>

namespace wb {

bool codeInUse(int tableNo, const std::string& code);

}  // namespace wb
