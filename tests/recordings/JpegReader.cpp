/*
 * Decodes JPEG bytes with libjpeg in one of two ways: into top-down RGB pixels, or into the
 * quantised DCT coefficients and quantisation tables as stored. Both ways install an error manager
 * whose handlers longjmp back to a setjmp point in the calling function. A libjpeg error or
 * corrupt-data warning therefore becomes a result with ok false and the library's formatted
 * message, instead of ending the process. prepare has to run before jpeg_create_decompress, and
 * setjmp has to be armed before the first libjpeg call that can fail.
 */
#include "tests/recordings/JpegReader.h"

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace kv::test {

namespace {

// The manager comes first so that info->err, which points at it, can be cast back to the whole
// trap.
struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Stands in for libjpeg's default error_exit. The message is formatted into the trap before the
// jump, so the caller's setjmp branch can copy it into the result.
void trapError(j_common_ptr info) {
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    (*info->err->format_message)(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// Warnings (such as corrupt data the decoder skips) count as errors here.
void trapWarning(j_common_ptr info, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages, so only warnings abort the
    // decode and trace output is dropped.
    if (level < 0) {
        trapError(info);
    }
}

// info.err has to be set before jpeg_create_decompress, which reads it. Clearing the message means
// the error string is defined even if nothing formats one.
void prepare(jpeg_decompress_struct& info, ErrorTrap& trap) {
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = trapError;
    trap.manager.emit_message = trapWarning;
    trap.message[0] = '\0';
}

} // namespace

// Reads the whole file as raw bytes; a file that cannot be opened yields an empty vector.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DecodedJpeg decodeJpeg(const std::vector<std::uint8_t>& file) {
    DecodedJpeg result;
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    prepare(info, trap);
    // setjmp returns 0 when first armed and non-zero when trapError jumps back from inside any
    // later libjpeg call.
    if (setjmp(trap.jump) != 0) {
        result.ok = false;
        result.error = trap.message;
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Set between reading the header and starting the decode, so libjpeg converts whatever colour
    // space the file has into three bytes a pixel.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result.width = static_cast<int>(info.output_width);
    result.height = static_cast<int>(info.output_height);
    // For example, 160 by 120 pixels gives 160 * 120 * 3 = 57600 bytes.
    result.rgb.resize(std::size_t(result.width) * result.height * 3);
    while (info.output_scanline < info.output_height) {
        // Each scanline is decoded straight into its place in the buffer, at offset scanline *
        // width * 3, so rows end up top-down without a copy.
        JSAMPROW row = result.rgb.data() + std::size_t(info.output_scanline) * result.width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

JpegCoefficients readCoefficients(const std::vector<std::uint8_t>& file) {
    JpegCoefficients result;
    jpeg_decompress_struct info{};
    ErrorTrap trap{};
    prepare(info, trap);
    if (setjmp(trap.jump) != 0) {
        result.ok = false;
        result.error = trap.message;
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Reads the whole file into one virtual block array per component, without any inverse DCT.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
    result.width = static_cast<int>(info.image_width);
    result.height = static_cast<int>(info.image_height);
    // At most three components are read. Counts can differ between components when chroma is
    // subsampled.
    for (int c = 0; c < 3 && c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        result.blocksWide[c] = static_cast<int>(component.width_in_blocks);
        result.blocksHigh[c] = static_cast<int>(component.height_in_blocks);
        for (int k = 0; k < DCTSIZE2; ++k) {
            result.quant[c][k] = component.quant_table->quantval[k];
        }
        for (JDIMENSION by = 0; by < component.height_in_blocks; ++by) {
            // Fetches one read-only block row at a time; row[0][bx] is one block of DCTSIZE2
            // coefficients.
            JBLOCKARRAY row = (*info.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&info),
                                                              arrays[c], by, 1, FALSE);
            for (JDIMENSION bx = 0; bx < component.width_in_blocks; ++bx) {
                // Appends 64 values per block, so block (bx, by) of component c starts at (by *
                // blocksWide[c] + bx) * 64.
                result.blocks[c].insert(result.blocks[c].end(), row[0][bx], row[0][bx] + DCTSIZE2);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

} // namespace kv::test
