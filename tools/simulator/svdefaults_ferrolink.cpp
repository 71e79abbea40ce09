#include "svdefaults_ferrolink.h"

#include "base/constants.h"
#include "svtable.h"

// Output n starts on bus channel n, switched off. 0 is "unassigned".
void addFerroLinkDefaults(SvTable& table)
{
    for (int n = 1; n <= 24; ++n) {
        table.defineNumber(SvPath::parse(OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(n)).key, n, 0, 256);
        table.defineNumber(SvPath::parse(OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT.arg(n)).key, 0, 0, 1);
    }
}
