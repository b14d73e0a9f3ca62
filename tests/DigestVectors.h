// Published known answers for the ten algorithms, shared by the engine tests
// of every platform. Each group names where its vectors come from.
#pragma once

#include <string>
#include <vector>

namespace digest_vectors
{
inline const std::string kMillionA(1000000, 'a');
inline const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
inline const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
inline const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
inline const std::string k896 = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
                         "mnopqrstnopqrstu";

struct KnownAnswer
{
    const char* algorithm;
    std::string message;
    const char* digest;
};

inline const std::vector<KnownAnswer> kKnownAnswers = {
    // ADLER32: values of zlib's adler32(), s2 then s1, most significant byte first.
    {"ADLER32", "", "00000001"},
    {"ADLER32", "abc", "024d0127"},
    {"ADLER32", "Wikipedia", "11e60398"},
    {"ADLER32", "123456789", "091e01de"},
    {"ADLER32", kMillionA, "15d870f9"},
    // CRC32: values of zlib's crc32() (check value cbf43926 for "123456789"),
    // least significant byte first.
    {"CRC32", "", "00000000"},
    {"CRC32", "abc", "c2412435"},
    {"CRC32", "123456789", "2639f4cb"},
    {"CRC32", "The quick brown fox jumps over the lazy dog", "39a34f41"},
    {"CRC32", kMillionA, "bcbf25dc"},
    // MD5: RFC 1321, appendix A.5 test suite; one million "a" is not in the RFC
    // and is the value published with the NESSIE test vectors.
    {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
    {"MD5", "a", "0cc175b9c0f1b6a831c399e269772661"},
    {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"MD5", kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
    {"MD5", kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {"MD5", kMillionA, "7707d6ae4e027c70eea2a935c2296f21"},
    // RIPEMD-160: the RIPEMD authors' page (Bosselaers, Dobbertin, Preneel).
    {"RIPEMD-160", "", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
    {"RIPEMD-160", "a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
    {"RIPEMD-160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"RIPEMD-160", "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    {"RIPEMD-160", kAlphabet, "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
    {"RIPEMD-160", k448, "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
    {"RIPEMD-160", kMillionA, "52783243c1697bdbe16d37f97f68f08325dc1528"},
    // RIPEMD-256: the RIPEMD authors' page.
    {"RIPEMD-256", "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
    {"RIPEMD-256", "a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
    {"RIPEMD-256", "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
    {"RIPEMD-256", "message digest", "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
    {"RIPEMD-256", kAlphabet, "649d3034751ea216776bf9a18acc81bc7896118a5197968782dd1fd97d8d5133"},
    {"RIPEMD-256", k448, "3843045583aac6c8c8d9128573e7a9809afb2a0f34ccc36ea9e72f16f6368e3f"},
    {"RIPEMD-256", kMillionA, "ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"},
    // SHA-1: FIPS 180-2 appendix A ("abc", the 448-bit message, one million "a");
    // the empty message from NIST's byte-oriented SHA test vectors.
    {"SHA-1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"SHA-1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA-1", k448, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {"SHA-1", kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    // SHA-256: FIPS 180-2 appendix B; the empty message from NIST's test vectors.
    {"SHA-256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"SHA-256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"SHA-256", k448, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"SHA-256", kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    // SHA-512: FIPS 180-2 appendix C; the empty message from NIST's test vectors.
    {"SHA-512", "",
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538"
     "327af927da3e"},
    {"SHA-512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9"
     "ac94fa54ca49f"},
    {"SHA-512", k896,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e9"
     "6e55b874be909"},
    {"SHA-512", kMillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4ea"
     "db217ad8cc09b"},
    // TIGER: the Tiger authors' page (Anderson, Biham) and the NESSIE vectors, as
    // byte strings; ByteOrder below checks them against the page's word form.
    {"TIGER", "", "3293ac630c13f0245f92bbb1766e16167a4e58492dde73f3"},
    {"TIGER", "abc", "2aab1484e8c158f2bfb8c5ff41b57a525129131c957b5f93"},
    {"TIGER", "Tiger", "dd00230799f5009fec6debc838bb6a27df2b9d6f110c7937"},
    {"TIGER", "message digest", "d981f8cb78201a950dcf3048751e441c517fca1aa55a29f6"},
    {"TIGER", kAlphabet, "1714a472eee57d30040412bfcc55032a0b11602ff37beee9"},
    {"TIGER", kMillionA, "6db0e2729cbead93d715c6a7d36302e9b3cee0d2bc314b41"},
    // WHIRLPOOL: ISO/IEC 10118-3 (the final revision), as in the NESSIE submission.
    {"WHIRLPOOL", "",
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b"
     "138cc42a66eb3"},
    {"WHIRLPOOL", "a",
     "8aca2602792aec6f11a67206531fb7d7f0dff59413145e6973c45001d0087b42d11bc645413aeff63a42391a39145a591a92200d560195e53b4"
     "78584fdae231a"},
    {"WHIRLPOOL", "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d22"
     "5292076d4eef5"},
    {"WHIRLPOOL", "message digest",
     "378c84a4126e2dc6e56dcc7458377aac838d00032230f53ce1f5700c0ffb4d3b8421557659ef55c106b4b52ac5a4aaa692ed920052838f3362e"
     "86dbd37a8903e"},
    {"WHIRLPOOL", kMillionA,
     "0c99005beb57eff50a7cf005560ddf5d29057fd86b20bfd62deca0f1ccea4af51fc15490eddc47af32bb2b66c34ff9ad8c6008ad677f7712695"
     "3b226e4ed8b01"},
};
} // namespace digest_vectors
