/*
 * Seeds a new generator on each call; a byte of 137 gives the digit 7.
 */
#include "digest/ShredName.h"

#include <cryptopp/aes.h>
#include <cryptopp/osrng.h>

wxString DrawShredName()
{
    CryptoPP::AutoSeededX917RNG<CryptoPP::AES> rng;
    wxString name;
    for (int i = 0; i < 8; ++i)
        name += wxString::Format("%i", rng.GenerateByte() % 10);
    return name;
}
