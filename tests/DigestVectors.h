// Published known answers for every algorithm, shared by the engine tests
// of every platform. Each group names where its vectors come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace digest_vectors
{
inline const std::string kMillionA(1000000, 'a');
inline const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
inline const std::string kDigits80 = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
inline const std::string k448 = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
inline const std::string k896 =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrs"
    "mnopqrstnopqrstu";

inline const std::string kA3x200(200, '\xa3');

// BLAKE3's test input: byte i is i mod 251.
inline std::string Blake3Input(std::size_t length)
{
    std::string input(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        input[i] = static_cast<char>(i % 251);
    return input;
}

// xxHash's sanity test buffer: the top byte of a generator multiplied by its
// 64-bit prime at each step, starting from its 32-bit prime.
inline std::string XxhSanityBuffer(std::size_t length)
{
    std::string buffer(length, '\0');
    std::uint64_t generator = 2654435761u;
    for (std::size_t i = 0; i < length; ++i)
    {
        buffer[i] = static_cast<char>(generator >> 56);
        generator *= 11400714785074694797ull;
    }
    return buffer;
}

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
    // SHA-224, SHA-384, SHA-512/256: FIPS 180-4 and NIST's example computations
    // ("abc", the 448- and 896-bit messages); the empty message and one million
    // "a" from NIST's byte-oriented SHA test vectors.
    {"SHA-224", "", "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
    {"SHA-224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"SHA-224", k448, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {"SHA-224", kMillionA, "20794655980c91d8bbb4c1ea97618a4bf03f42581948b2ee4ee7ad67"},
    {"SHA-384", "", "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
    {"SHA-384", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"SHA-384", k896,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
    {"SHA-384", kMillionA,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8985"},
    {"SHA-512/256", "", "c672b8d1ef56ed28ab87c3622c5114069bdd3ad7b8f9737498d0c01ecef0967a"},
    {"SHA-512/256", "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
    {"SHA-512/256", k896, "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
    // SHA3-224 to SHA3-512: FIPS 202 and NIST's SHA-3 examples (the empty
    // message, "abc", 1600 bits of 0xa3); one million "a" from the same set.
    {"SHA3-224", "", "6b4e03423667dbb73b6e15454f0eb1abd4597f9a1b078e3f5b5a6bc7"},
    {"SHA3-224", "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"SHA3-224", kA3x200, "9376816aba503f72f96ce7eb65ac095deee3be4bf9bbc2a1cb7e11e0"},
    {"SHA3-256", "", "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"},
    {"SHA3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"SHA3-256", kA3x200, "79f38adec5c20307a98ef76e8324afbfd46cfd81b22e3973c65fa1bd9de31787"},
    {"SHA3-256", kMillionA, "5c8875ae474a3634ba4fd55ec85bffd661f32aca75c6d699d0cdcb6c115891c1"},
    {"SHA3-384", "",
     "0c63a75b845e4f7d01107d852e4c2485c51a50aaaa94fc61995e71bbee983a2ac3713831264adb47fb6bd1e058d5f004"},
    {"SHA3-384", "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"SHA3-384", kA3x200,
     "1881de2ca7e41ef95dc4732b8f5f002b189cc1e42b74168ed1732649ce1dbcdd76197a31fd55ee989f2d7050dd473e8f"},
    {"SHA3-512", "",
     "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402c3ac558"
     "f500199d95b6d3e301758586281dcd26"},
    {"SHA3-512", "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e39340"
     "57340b4cf408d5a56592f8274eec53f0"},
    {"SHA3-512", kA3x200,
     "e76dfad22084a8b1467fcf2ffa58361bec7628edf5f3fdc0e4805dc48caeeca81b7c13c30adf52a3659584739a2df46b"
     "e589c51ca1a4a8416df6545a1ce8ba00"},
    // BLAKE2b-512 and BLAKE2s-256: RFC 7693, appendices A and B ("abc"); the
    // empty message as b2sum and the RFC's reference code give it.
    {"BLAKE2b-512", "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533cc95"
     "18d38aa8dbf1925ab92386edd4009923"},
    {"BLAKE2b-512", "",
     "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee585313896444934eb04b"
     "903a685b1448b755d56f701afe9be2ce"},
    {"BLAKE2s-256", "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    {"BLAKE2s-256", "", "69217a3079908094e11121d042354a7c1f55b6482ca1a51e1b250dfd1ed0eef9"},
    // BLAKE3: the inputs of the test_vectors.json its authors publish beside the
    // C sources (byte i is i mod 251), the first 32 bytes of each "hash". Debian's
    // crate package leaves that file out: these values are b3sum's, which agree
    // with the file where it is quoted (0, 1 and 1023 bytes).
    {"BLAKE3", Blake3Input(0), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262"},
    {"BLAKE3", Blake3Input(1), "2d3adedff11b61f14c886e35afa036736dcd87a74d27b5c1510225d0f592e213"},
    {"BLAKE3", Blake3Input(1023), "10108970eeda3eb932baac1428c7a2163b0e924c9a9e25b35bba72b28f70bd11"},
    {"BLAKE3", Blake3Input(1024), "42214739f095a406f3fc83deb889744ac00df831c10daa55189b5d121c855af7"},
    {"BLAKE3", Blake3Input(1025), "d00278ae47eb27b34faecf67b4fe263f82d5412916c1ffd97c8cb7fb814b8444"},
    {"BLAKE3", Blake3Input(2048), "e776b6028c7cd22a4d0ba182a8bf62205d2ef576467e838ed6f2529b85fba24a"},
    {"BLAKE3", Blake3Input(3073), "7124b49501012f81cc7f11ca069ec9226cecb8a2c850cfe644e327d22d3e1cd3"},
    {"BLAKE3", Blake3Input(8193), "bab6c09cb8ce8cf459261398d2e7aef35700bf488116ceb94a36d0f5f1b7bc3b"},
    {"BLAKE3", Blake3Input(31744), "62b6960e1a44bcc1eb1a611a8d6235b6b4b78f32e7abc4fb4c6cdcce94895c47"},
    {"BLAKE3", Blake3Input(102400), "bc3e3d41a1146b069abffad3c0d44860cf664390afce4d9661f7902e7943e085"},
    // XXH3-64 and XXH128 (seed 0): xxHash's sanity check values over its test
    // buffer, as canonical (most significant byte first), as xxhsum prints them.
    {"XXH3-64", XxhSanityBuffer(0), "2d06800538d394c2"},
    {"XXH3-64", XxhSanityBuffer(1), "c44bdff4074eecdb"},
    {"XXH3-64", XxhSanityBuffer(6), "27b56a84cd2d7325"},
    {"XXH3-64", XxhSanityBuffer(12), "a713daf0dfbb77e7"},
    {"XXH3-64", XxhSanityBuffer(24), "a3fe70bf9d3510eb"},
    {"XXH3-64", XxhSanityBuffer(48), "397da259ecba1f11"},
    {"XXH3-64", XxhSanityBuffer(80), "bcdefbbb2c47c90a"},
    {"XXH3-64", XxhSanityBuffer(195), "cd94217ee362ec3a"},
    {"XXH3-64", XxhSanityBuffer(403), "cdeb804d65c6dea4"},
    {"XXH3-64", XxhSanityBuffer(512), "617e49599013cb6b"},
    {"XXH3-64", XxhSanityBuffer(2048), "dd59e2c3a5f038e0"},
    {"XXH3-64", XxhSanityBuffer(2240), "6e73a90539cf2948"},
    {"XXH3-64", XxhSanityBuffer(2367), "cb37aeb9e5d361ed"},
    {"XXH128", XxhSanityBuffer(0), "99aa06d3014798d86001c324468d497f"},
    {"XXH128", XxhSanityBuffer(1), "a6cd5e9392000f6ac44bdff4074eecdb"},
    {"XXH128", XxhSanityBuffer(6), "082afe0b8162d12a3e7039bdda43cfc6"},
    {"XXH128", XxhSanityBuffer(12), "6e3efd8fc7802b18061a192713f69ad9"},
    {"XXH128", XxhSanityBuffer(24), "0ce966e4678d37611e7044d28b1b901d"},
    {"XXH128", XxhSanityBuffer(48), "a002ac4e5478227ef942219aed80f67b"},
    {"XXH128", XxhSanityBuffer(80), "fdf2cefde9eaac8a454ae6bf7a8a532d"},
    {"XXH128", XxhSanityBuffer(195), "7729543a26b207ee3fb593c086a66075"},
    {"XXH128", XxhSanityBuffer(403), "1b6de21e332dd73dcdeb804d65c6dea4"},
    {"XXH128", XxhSanityBuffer(512), "18d2d110dcc9bca1617e49599013cb6b"},
    {"XXH128", XxhSanityBuffer(2048), "f736557fd47073a5dd59e2c3a5f038e0"},
    {"XXH128", XxhSanityBuffer(2240), "ccb134fbfa7ce49d6e73a90539cf2948"},
    {"XXH128", XxhSanityBuffer(2367), "e89c0f6ff369b427cb37aeb9e5d361ed"},
};
} // namespace digest_vectors
