/*
 * Requests the identify data of the card in a socket and prints it on one of three screens, chosen
 * by media type. IdentifyCard starts with the general request; two special status values make it
 * repeat the request through the FLASH client, and other failures end the run. The screens decode
 * the raw little-endian bytes: SRAM and FLASH data hold a region count, a bias address and
 * fixed-size records, while ATA data is an array of 16-bit words. In a silent run the requests are
 * still made, but the screens return at once.
 */
#include "commands/identify.h"

#include "cardaccess/cardservices.h"
#include "cardaccess/clientrequest.h"
#include "cardlibs/kelva.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"
#include "host/littleendian.h"

namespace {

// Region records after the count (2 bytes) and the bias address (4 bytes).
constexpr uint16_t REGIONS_OFFSET = 6;
// Size (4 bytes), offset (4) and the virtual mark (2).
constexpr uint16_t SRAM_RECORD_SIZE = 10;
// The last field read starts at byte 37 and takes two bytes, which ends the record at 39.
constexpr uint16_t FLASH_RECORD_SIZE = 39;
// Only these many records fit in the identify data; a larger count shows these.
constexpr uint16_t SRAM_RECORDS_THAT_FIT =
    (IdentifyReply::DATA_SIZE - REGIONS_OFFSET) / SRAM_RECORD_SIZE;
// The division rounds down, so a record that would be cut off at the end of the data is not
// counted.
constexpr uint16_t FLASH_RECORDS_THAT_FIT =
    (IdentifyReply::DATA_SIZE - REGIONS_OFFSET) / FLASH_RECORD_SIZE;

// Words are numbered from 0 and take two bytes each: word 60 starts at byte 120.
uint16_t AtaWord(const uint8_t* data, unsigned word) {
  return LoadLe16(data + 2 * word);
}

// The lower-numbered word is the low half: 4000h in word 60 and 0001h in word 61 give 00014000h.
uint32_t AtaDword(const uint8_t* data, unsigned firstWord) {
  return LoadLe32(data + 2 * firstWord);
}

// The count comes from the reply, so it is capped before it drives a loop over the fixed-size
// data.
uint16_t RecordsShown(uint16_t count, uint16_t recordsThatFit) {
  return count < recordsThatFit ? count : recordsThatFit;
}

void PrintRegionHeader(const uint8_t* data) {
  Output->Print("Number of regions  : %d\n", LoadLe16(data));
  Output->Print("BIAS Address       : %08Xh\n", LoadLe32(data + 2));
}

// One region record unpacked into aligned fields, so that only DecodeFlashRegion depends on the
// byte offsets.
struct FlashRegion {
  uint16_t isVirtual;
  uint32_t size;
  uint32_t offset;
  uint32_t boundarySize;
  uint32_t walkSize;
  uint32_t eraseBlockSize;
  uint16_t jedecId;
  uint8_t eraseAlgorithm;
  uint8_t readCommand;
  uint16_t partitionType;
  uint8_t writingPower;
  uint8_t readPower;
  uint8_t socketVcc;
  uint16_t notInDatabase;
  uint16_t differs;
  uint16_t handled;
};

// The record is packed and some fields sit at odd offsets, so each is loaded bytewise or through a
// helper. The caller must supply all 39 bytes.
FlashRegion DecodeFlashRegion(const uint8_t* record) {
  FlashRegion region;
  region.isVirtual = LoadLe16(record + 0);
  region.size = LoadLe32(record + 2);
  region.offset = LoadLe32(record + 6);
  region.boundarySize = LoadLe32(record + 10);
  region.walkSize = LoadLe32(record + 14);
  region.eraseBlockSize = LoadLe32(record + 18);
  // The erase block size ends at byte 21; byte 22 is not decoded.
  region.jedecId = LoadLe16(record + 23);
  region.eraseAlgorithm = record[25];
  region.readCommand = record[26];
  region.partitionType = LoadLe16(record + 27);
  region.writingPower = record[29];
  region.readPower = record[30];
  region.socketVcc = record[31];
  region.notInDatabase = LoadLe16(record + 32);
  // Byte 34 is likewise passed over.
  region.differs = LoadLe16(record + 35);
  region.handled = LoadLe16(record + 37);
  return region;
}

void PrintFlashRegion(uint16_t number, const FlashRegion& region) {
  Output->Print("\n");
  Output->Print(".......... Region %d ..........\n", number);
  // The three notes are independent, so a region can get several of them. They come before the
  // values whose reliability they concern.
  if (region.handled == 0)
    Output->Print("BRENNIK can't handle this region. All information below can be incorrect.\n");
  if (region.notInDatabase != 0)
    Output->Print("BRENNIK  didn't find this FLASH region in the database.\n");
  if (region.differs != 0)
    Output->Print("The detected parameters are different from ones got from CS!\n");
  Output->Print(region.isVirtual != 0 ? "Region is 'virtual'\n" : "Region is 'physical'\n");
  Output->Print("Region size        : %08lXh\n", region.size);
  Output->Print("Region offset      : %08lXh\n", region.offset);
  Output->Print("Boundary size      : %08lXh\n", region.boundarySize);
  Output->Print("Walk size          : %08lXh\n", region.walkSize);
  Output->Print("Erase block size   : %08lXh\n", region.eraseBlockSize);
  Output->Print("JEDEC ID           : %04Xh\n", region.jedecId);
  Output->Print("Erase algorithm    : %02Xh\n", region.eraseAlgorithm);
  Output->Print("Read command       : %02Xh\n", region.readCommand);
  // The bytes count tenths of a volt (120: 12.0 V); "mV" is the utility's fixed label.
  Output->Print("Writing power      : %d mV\n", region.writingPower);
  Output->Print("Read power         : %d mV\n", region.readPower);
  Output->Print("Socket Vcc         : %d mV\n", region.socketVcc);
  Output->Print("File System        : %s\n", PartitionTypeName(region.partitionType));
}

// The identify request again, this time to the FLASH client; only a FLASH answer counts.
IdentifyReply IdentifyThroughFlashClient(uint16_t socket) {
  const uint16_t handle = GetClientHandle(BRENNIK_CLIENT);
  // Without a handle there is no client to send to, so the run ends before the request is built.
  if (handle == NO_HANDLE) ShowMessageAndStop(MSG_NO_CS_HANDLE, {BRENNIK_CLIENT});
  // The packet serves both ways: it carries the encoded request out and is decoded as the reply
  // after the call.
  ClientRequest packet = IdentifyRequest{socket}.Encode();
  const uint32_t code = SendClientRequest(handle, packet);
  const IdentifyReply reply = IdentifyReply::Decode(packet);
  // The send result and the status inside the reply are separate, and both must report success
  // before the media type counts.
  if (code != CS_SUCCESS || reply.status != 0 || reply.mediaType != MEDIA_FLASH)
    ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  return reply;
}

}  // namespace

void IdentifyCard(uint16_t socket, const RunContext& run) {
  const IdentifyReply reply = ReadCardIdentify(socket);

  if (reply.status == 0) {
    // Each case returns, so the status tests below are reached only with a nonzero status.
    switch (reply.mediaType) {
      case MEDIA_FLASH: ShowFlashScreen(reply.data, run); return;
      case MEDIA_SRAM: ShowSramScreen(reply.data, run); return;
      case MEDIA_ATA: ShowAtaScreen(reply.data, run); return;
      default: ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket}); return;
    }
  }
  // Both values are handled alike: the general request leaves the answer to the FLASH client.
  if (reply.status == IdentifyReply::DEFER_TO_FLASH_CLIENT ||
      reply.status == IdentifyReply::DEFER_TO_FLASH_CLIENT_TOO) {
    // The temporary reply lives until the whole call has ended, so its data stays valid while the
    // screen prints.
    ShowFlashScreen(IdentifyThroughFlashClient(socket).data, run);
    return;
  }
  ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
}

void ShowSramScreen(const uint8_t* data, const RunContext& run) {
  if (run.silent) return;
  Output->Print("\n");
  Output->Print("  Identify SRAM Drive Information\n=====================================\n");
  Output->Print("\n");
  PrintRegionHeader(data);
  // The header shows the count as reported, while the loop runs to the capped one. A count of 0
  // leaves just the header.
  const uint16_t shown = RecordsShown(LoadLe16(data), SRAM_RECORDS_THAT_FIT);
  for (uint16_t i = 0; i < shown; ++i) {
    const uint8_t* record = data + REGIONS_OFFSET + SRAM_RECORD_SIZE * i;
    Output->Print("\n");
    Output->Print(".......... Region %d ..........\n", i);
    // A physical region gets no line here, unlike on the FLASH screen.
    if (LoadLe16(record + 8) != 0) Output->Print("Region is 'virtual'\n");
    Output->Print("Region size        : %08lXh\n", LoadLe32(record + 0));
    Output->Print("Region offset      : %08lXh\n", LoadLe32(record + 4));
  }
}

void ShowFlashScreen(const uint8_t* data, const RunContext& run) {
  if (run.silent) return;
  Output->Print("\n");
  Output->Print("  Identify FLASH Drive Information\n======================================\n");
  Output->Print("\n");
  PrintRegionHeader(data);
  const uint16_t shown = RecordsShown(LoadLe16(data), FLASH_RECORDS_THAT_FIT);
  // The record number is multiplied by 39 and added to the 6 header bytes: region 1 starts at byte
  // 45.
  for (uint16_t i = 0; i < shown; ++i)
    PrintFlashRegion(i, DecodeFlashRegion(data + REGIONS_OFFSET + FLASH_RECORD_SIZE * i));
}

void ShowAtaScreen(const uint8_t* data, const RunContext& run) {
  if (run.silent) return;
  Output->Print("\n");
  Output->Print("  Identify ATA Drive Information\n==================================\n");
  Output->Print("\n");
  // The offsets are word numbers times two, the lengths are in characters: the serial number fills
  // words 10 to 19.
  PrintAtaString("Serial number                          : ", data + 2 * 10, 20);
  PrintAtaString("Firmware revision                      : ", data + 2 * 23, 8);
  PrintAtaString("Model number                           : ", data + 2 * 27, 40);

  const uint32_t totalSectors = AtaDword(data, 60);
  // Half the number of 512-byte sectors is the size in KiB; adding 1023 rounds up to whole MiB.
  // 62720 sectors are 31360 KiB and show as 31. Halving first also keeps the addition within 32
  // bits for the largest sector count.
  const uint32_t megabytes = ((totalSectors / 2) + 1023) / 1024;
  Output->Print(
      "Number of cylinders                    : %04Xh\n"
      "Number of heads                        : %04Xh\n"
      "Number of sectors per track            : %04Xh\n"
      "Number of cur. cylinders               : %04Xh\n"
      "Number of cur. heads                   : %04Xh\n"
      "Number of cur. sec./track              : %04Xh\n"
      "Current capacity in sectors            : %08lXh\n"
      "Total number of user addres. sectors   : %08lXh (%6u MB - LBA mode only)\n",
      uint32_t{AtaWord(data, 1)}, uint32_t{AtaWord(data, 3)}, uint32_t{AtaWord(data, 6)},
      uint32_t{AtaWord(data, 54)}, uint32_t{AtaWord(data, 55)}, uint32_t{AtaWord(data, 56)},
      AtaDword(data, 57), totalSectors, megabytes);

  const uint32_t bufferSectors = AtaWord(data, 21);
  // A drive that reports 0 gets no buffer line.
  if (bufferSectors != 0) {
    // At most 65535 * 512 = 33553920, which fits in 32 bits.
    const uint32_t bufferBytes = bufferSectors * 512;
    Output->Print("Buffer size                            : %08Xh (%6u KB)\n", bufferBytes,
                  bufferBytes / 1024);
  }

  // Only the low byte holds the maximum: 8010h gives 10h, or 16 sectors. With 0 there, nothing
  // about multiple commands is printed.
  const uint8_t maximumPerBlock = static_cast<uint8_t>(AtaWord(data, 47));
  if (maximumPerBlock != 0) {
    const uint16_t multipleSetting = AtaWord(data, 59);
    // Bit 8 marks the low byte as a valid current setting: 0104h means 4 sectors per block.
    // Without the bit that byte is not shown.
    if (multipleSetting & 0x0100)
      Output->Print("Current number of sectors per block    : %04Xh     (for multiple commands)\n",
                    uint32_t{static_cast<uint8_t>(multipleSetting)});
    else
      Output->Print("Multiple commands are disable.\n");
    Output->Print("The maximum number of sectors per block: %04Xh     (for multiple commands)\n",
                  uint32_t{maximumPerBlock});
  }

  // Bit 9 of word 49 is the LBA capability.
  Output->Print((AtaWord(data, 49) & 0x0200) ? "LBA mode is supported.\n"
                                             : "LBA mode is not supported.\n");
  Output->Print((AtaWord(data, 0) & 0x8000) ? "Device is magnetic media.\n"
                                            : "Device is non-magnetic media.\n");
}

// Returns string literals, so the result is never null and needs no freeing. Values without a
// case, such as 4, get the default text.
const char* PartitionTypeName(uint16_t value) {
  switch (value) {
    case 0: return "No partition info tuple";
    case 1: return "DOS BPB/FAT partition";
    case 2: return "FFS I partition";
    case 3: return "FFS II Partition";
    case 5: return "FLASH Translation Layer (FTL)";
    case 6: return "Small Block FLASH format";
    case 7: return "Vendor Specific file system (FS)";
    default: return "Unknown File System";
  }
}

// Blanks and NULs are skipped only in front of the text; those behind it are printed as they are.
// A field of nothing but padding leaves the label alone on its line.
void PrintAtaString(const char* label, const uint8_t* words, uint16_t length) {
  Output->Print("%s", label);
  // Two characters per word, the first in the high byte.
  const uint16_t characters = static_cast<uint16_t>(length / 2 * 2);
  // The count was rounded down to even because next ^ 1 reads the partner byte: an odd length
  // would reach one byte past the field.
  uint16_t next = 0;
  // Padding before the text: blanks, and NUL bytes, which some drives pad with instead.
  while (next < characters && (words[next ^ 1] == ' ' || words[next ^ 1] == '\0')) ++next;
  // The XOR swaps the bytes of each pair: index 0 reads byte 1 and index 1 reads byte 0, so the
  // stored bytes "BA" print as "AB".
  for (; next < characters; ++next) Output->Print("%c", words[next ^ 1]);
  Output->Print("\n");
}
