// The /RS and /WS commands: the checks before the copy, the card size and the data file.
#include "commands/rawtransfer.h"

#include <cstdio>

#include "cardaccess/cardservices.h"
#include "cardaccess/cardsession.h"
#include "cardaccess/clientrequest.h"
#include "cardaccess/volumes.h"
#include "cardlibs/kelva.h"
#include "cardlibs/zorp.h"
#include "commands/transferdata.h"
#include "console/interaction.h"
#include "console/messagenumbers.h"
#include "console/messages.h"
#include "console/outputstream.h"
#include "host/datafile.h"
#include "host/littleendian.h"

namespace {

constexpr uint32_t WHOLE_LENGTH = 0xFFFFFFFF;
constexpr uint32_t STATUS_LENGTH = 6;
constexpr uint16_t WRITE_PROTECTED = 0x0001;

void AskOrStop(const char* prompt) {
  if (AskUser(prompt, "YN") == 'N') ShowMessageAndStop(MSG_ABORTED_BY_USER);
}

// Only ATA, SRAM and FLASH cards have memory this command can reach.
void RequireSupportedCard(uint16_t socket) {
  const IdentifyReply reply = ReadCardIdentify(socket);
  if (reply.status != 0) ShowMessageAndStop(MSG_NO_DRIVE_PARAMETERS);
  if (reply.mediaType != MEDIA_ATA && reply.mediaType != MEDIA_SRAM &&
      reply.mediaType != MEDIA_FLASH)
    ShowMessageAndStop(MSG_NOT_SUPPORTED_FOR_CARD, {socket});
}

// The FLASH client's size when it gives one, else the media size of the volume.
uint32_t CardSize(uint8_t drive, uint16_t socket) {
  uint16_t valid = 0;
  const uint32_t sizeFromClient = CardSizeRequest(socket, &valid);
  uint32_t mediaSize = 0;
  uint32_t eraseBlockSize = 0;
  QueryFlashMediaParameters(drive, &mediaSize, &eraseBlockSize);
  return valid != 0 && sizeFromClient != 0 ? sizeFromClient : mediaSize;
}

void RefuseWriteProtectedCard(uint16_t socket) {
  uint8_t packet[STATUS_LENGTH] = {};
  StoreLe16(packet, socket);
  uint32_t pointer = 0;
  const uint32_t code = CallCardServices(CS_GET_STATUS, nullptr, &pointer, STATUS_LENGTH, packet);
  if (code != CS_SUCCESS)
    ReportRequestError(code, socket, "Can't retrieve the current status of a PC Card\n");
  if (LoadLe16(packet + 2) & WRITE_PROTECTED) ShowMessageAndStop(MSG_WRITE_PROTECTED, {socket});
}

void StopUnlessOnCard(uint32_t address, uint32_t length, uint32_t cardSize, std::FILE* file) {
  const MessageCode fault = CheckTransferRange(address, length, cardSize);
  if (fault == RANGE_ON_CARD) return;
  host::CloseDataFile(file);
  ShowMessageAndStop(fault);
}

// Card to file. The range is settled before the file is touched: a transfer that cannot
// start neither asks to overwrite nor empties an existing file.
std::FILE* OpenFileForReadingCard(const char* fileName, uint32_t address, uint32_t* length,
                                  uint32_t cardSize, const RunContext& run) {
  if (*length == WHOLE_LENGTH && address < cardSize) *length = cardSize - address;
  StopUnlessOnCard(address, *length, cardSize, nullptr);
  if (!run.assumeYes && host::FileExists(fileName) != 0) {
    if (!run.silent) Output->Print("WARNING:\nFile '%s' already exists.\n", fileName);
    AskOrStop("Overwrite?");
  }
  std::FILE* file = nullptr;
  if (host::OpenDataFile(fileName, 1, &file) == host::NO_DATA_FILE)
    ShowMessageAndStop(MSG_CANNOT_OPEN_TO_WRITE, {fileName});
  return file;
}

// File to card: the file is only read, so it is opened to learn its length.
std::FILE* OpenFileForWritingCard(const char* fileName, uint32_t address, uint32_t* length,
                                  uint32_t cardSize) {
  std::FILE* file = nullptr;
  if (host::OpenDataFile(fileName, 0, &file) == host::NO_DATA_FILE)
    ShowMessageAndStop(MSG_CANNOT_OPEN_TO_READ, {fileName});
  const uint32_t fileLength = host::GetDataFileLength(file);
  if (*length == WHOLE_LENGTH) {
    if (fileLength == host::UNKNOWN_FILE_LENGTH) {
      host::CloseDataFile(file);
      ShowMessageAndStop(MSG_LENGTH_UNKNOWN, {fileName});
    }
    *length = fileLength;
  }
  StopUnlessOnCard(address, *length, cardSize, file);
  if (*length > fileLength) {
    host::CloseDataFile(file);
    ShowMessageAndStop(MSG_CANNOT_TRANSFER_LENGTH);
  }
  return file;
}

}  // namespace

MessageCode CheckTransferRange(uint32_t address, uint32_t length, uint32_t cardSize) {
  if (address >= cardSize) return MSG_OFFSET_BEYOND_CARD;
  // In 64 bits: a range that wraps past 0xFFFFFFFF never fits on the card.
  if (uint64_t{address} + length > cardSize) return MSG_CANNOT_TRANSFER_LENGTH;
  return RANGE_ON_CARD;
}

uint32_t CardSizeRequest(uint16_t socket, uint16_t* valid) {
  *valid = 1;
  const uint16_t handle = GetClientHandle(BRENNIK_CLIENT);
  if (handle == NO_HANDLE) return 0;
  struct CardSizeRequest request;
  request.socket = socket;
  ClientRequest packet = request.Encode();
  // A failure is no error: the media size of the volume is used instead.
  if (SendClientRequest(handle, packet) != CS_SUCCESS) return 0;
  const CardSizeReply reply = CardSizeReply::Decode(packet);
  *valid = reply.sizeValid;
  return reply.cardSize;
}

void RawTransfer(const RawTransferOptions& options, const RunContext& run) {
  const char* fileName = options.fileName;
  const uint32_t address = options.address;
  const uint16_t readDirection = options.readDirection;
  uint32_t length = options.length;
  Output->pagingOn = 0;
  CardSession card(options.target);
  const uint8_t drive = card.Drive();
  const uint16_t socket = card.Socket();

  if (!run.silent) {
    Output->Print(readDirection != 0 ? "\n\n                 Transfer data from the card:\n"
                                     : "\n\n                 Transfer data to the card:\n");
    Output->Print("=> Socket  %d\n=> File   '%s'\n", socket, fileName);
  }
  if (!run.assumeYes) AskOrStop("Continue?");

  RequireSupportedCard(socket);
  const uint32_t cardSize = CardSize(drive, socket);
  if (readDirection == 0) RefuseWriteProtectedCard(socket);

  std::FILE* file = readDirection != 0
                        ? OpenFileForReadingCard(fileName, address, &length, cardSize, run)
                        : OpenFileForWritingCard(fileName, address, &length, cardSize);
  if (length > 0) {
    TransferData(file, drive, readDirection, length, address, run);
  } else {
    host::CloseDataFile(file);
  }
  card.Close();
}
