// The table of record identifiers that the reader driver knows.

#include "interfacefile/interfacefile.h"

namespace {

// In the family's order; "ACFD" last, the second spelling of the ACDF
// record, so that neither spelling is reported as unknown.
// clang-format off
constexpr std::array<std::string_view, interfacefile::kIdentifierCount> kIdentifiers = {{
    "ADDATA  ", "AMC     ", "AML     ", "AMM     ", "AMS     ", "BANGV   ",
    "BEISTE  ", "BELFIX  ", "BELLO2  ", "BELOAD1 ", "BEUSLO  ", "BEUVLO  ",
    "BGRAV   ", "BLDEP   ", "BNACCLO ", "BNBCD   ", "BNDISPL ", "BNDOF   ",
    "BNINCO  ", "BNLOAD  ", "BNMASS  ", "BNTEMP  ", "BNTRCOS ", "BQDP    ",
    "BSELL   ", "GBARM   ", "GBEAMG  ", "GBOX    ", "GCHAN   ", "GCOORD  ",
    "GCROINT ", "GECCEN  ", "GELINT  ", "GELMNT1 ", "GELMNT2 ", "GELREF1 ",
    "GELSTRP ", "GELTH   ", "GIORH   ", "GLMASS  ", "GNODE   ", "GPIPE   ",
    "GTONP   ", "GUNIVEC ", "GUSYI   ", "IDENT   ", "IEND    ", "MAXDMP  ",
    "MAXSPR  ", "MGDAMP  ", "MGSPRNG ", "MISOAL  ", "MISOEML ", "MISOHL  ",
    "MISOHNL ", "MISOPL  ", "MISOSEL ", "MISTEL  ", "MORSMEL ", "MORSSEL ",
    "MORSSOL ", "MTEMP   ", "MTENONL ", "MTRMEL  ", "MTRSEL  ", "MTRSOL  ",
    "GLSEC   ", "GDOBO   ", "GIORHR  ", "GCHANR  ", "GLSECR  ", "BNLOAX  ",
    "BELLAX  ", "TEXT    ", "MSHGLSP ", "ACDF    ", "DATE    ", "MCNT    ",
    "MGMASS  ", "MGLDAMP ", "MGLMASS ", "TDSETNAM", "GSETMEMB", "TSLAYER ",
    "GSLAYER ", "GSLPLATE", "GSLSTIFF", "GSEPSPEC", "GECC    ", "AMATRIX ",
    "AMDACCL ", "AMDDAMP ", "AMDDISP ", "AMDLOAD ", "AMDMASS ", "AMDSTIFF",
    "AMDVELO ", "BRIGAC  ", "BRIGVE  ", "TDSECT  ", "TDMATER ", "TDSCONC ",
    "SCONCEPT", "SCONMESH", "SCONPLIS", "SPROSELE", "SPROSECT", "SPROMATR",
    "SPROSEGM", "SPROHYDR", "SPROCODE", "SPROORIE", "SPROECCE", "SPROPILE",
    "SPROSOIL", "TDNODE  ", "TDLOAD  ", "ACFD    ",
}};
// clang-format on

}  // namespace

// The views point at string literals and the table is static, so the reference and its entries
// stay valid for the whole run. Entries keep their padding blanks; out_of_columns cuts them off
// before it compares names.
const std::array<std::string_view, interfacefile::kIdentifierCount>& interfacefile::identifiers()
{
    return kIdentifiers;
}

// Compares all 8 characters, so "GNODE" without its three blanks is not found. The two spellings
// of one record have positions of their own, 75 for "ACDF" and 117 for "ACFD", and a caller that
// acts on positions must treat both.
int interfacefile::find_identifier(std::string_view identifier, int previous)
{
    // Records of one kind often follow each other: after a GNODE card at position 40, the next one
    // is matched with a single comparison. The range test comes first because the default of -1,
    // or a failed look-up handed back as previous, must not index the table.
    if (previous >= 0 && previous < kIdentifierCount && kIdentifiers[static_cast<std::size_t>(previous)] == identifier)
        return previous;
    // The table is not sorted, so the search has to be linear.
    for (int k = 0; k < kIdentifierCount; ++k) {
        if (kIdentifiers[static_cast<std::size_t>(k)] == identifier)
            return k;
    }
    return -1;
}
