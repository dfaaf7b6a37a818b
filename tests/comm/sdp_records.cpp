/*
 * Converts between plain fields and the bytes of an SDP record, with BlueZ's library doing the
 * encoding and decoding in both directions. BuildSdpRecord fills a record attribute by attribute,
 * leaves out optional fields that are unset, and serialises it; ReadSdpRecord parses such bytes
 * and copies out what it finds. The library's lists store bare pointers, so the locals they point
 * to must live until the last use, and each list is freed according to who owns its elements.
 */
#include "sdp_records.h"

#include <bluetooth/bluetooth.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <cstdlib>

namespace qmx::test {

namespace {

// The explicit length lets the text contain zero bytes. The record takes over d and frees it in
// sdp_record_free, so it must not be freed here.
void AddText(sdp_record_t* rec, uint16_t id, const std::string& bytes) {
    sdp_data_t* d = sdp_data_alloc_with_length(SDP_TEXT_STR8, bytes.data(), static_cast<uint32_t>(bytes.size()));
    sdp_attr_replace(rec, id, d);
}

std::string RawText(const sdp_record_t* rec, uint16_t id) {
    const sdp_data_t* d = sdp_data_get(rec, id);
    if (!d || !d->val.str) return {};
    // A read text's unitSize is its length plus one; the builder writes
    // one-byte lengths only.
    if (d->dtd != SDP_TEXT_STR8) return {};
    // A text of four bytes has a unitSize of 5, so four bytes are returned, embedded zeros
    // included.
    return std::string(d->val.str, static_cast<size_t>(d->unitSize - 1));
}

}  // namespace

std::vector<uint8_t> BuildSdpRecord(const TSdpRecordFields& fields) {
    sdp_record_t* rec = sdp_record_alloc();
    uint32_t handle = fields.Handle;
    rec->handle = handle;
    // The bytes are generated from the attribute list, so setting rec->handle alone would leave
    // the handle out of them.
    sdp_attr_add_new(rec, SDP_ATTR_RECORD_HANDLE, SDP_UINT32, &handle);

    // Sized in full beforehand, because classList points into it; growing the vector later would
    // move the elements and leave the list dangling.
    std::vector<uuid_t> classes(fields.Classes.size());
    sdp_list_t* classList = nullptr;
    for (size_t i = 0; i < fields.Classes.size(); ++i) {
        sdp_uuid16_create(&classes[i], fields.Classes[i]);
        classList = sdp_list_append(classList, &classes[i]);
    }
    if (classList) sdp_set_service_classes(rec, classList);

    sdp_profile_desc_t profile;
    sdp_list_t* profileList = nullptr;
    if (fields.Profile) {
        sdp_uuid16_create(&profile.uuid, *fields.Profile);
        profile.version = 0x0102;
        profileList = sdp_list_append(nullptr, &profile);
        sdp_set_profile_descs(rec, profileList);
    }

    uuid_t l2cap, rfcomm;
    sdp_list_t *l2capList = nullptr, *rfcommList = nullptr, *protoList = nullptr, *access = nullptr;
    sdp_data_t *psm = nullptr, *channel = nullptr;
    // RFCOMM runs over L2CAP, so a channel without a PSM still gets an L2CAP entry, just with no
    // parameter.
    if (fields.Psm || fields.Channel) {
        sdp_uuid16_create(&l2cap, L2CAP_UUID);
        l2capList = sdp_list_append(nullptr, &l2cap);
        if (fields.Psm) {
            uint16_t value = *fields.Psm;
            psm = sdp_data_alloc(SDP_UINT16, &value);
            l2capList = sdp_list_append(l2capList, psm);
        }
        protoList = sdp_list_append(nullptr, l2capList);
        if (fields.Channel) {
            uint8_t value = *fields.Channel;
            sdp_uuid16_create(&rfcomm, RFCOMM_UUID);
            channel = sdp_data_alloc(SDP_UINT8, &value);
            rfcommList = sdp_list_append(nullptr, &rfcomm);
            sdp_list_append(rfcommList, channel);
            sdp_list_append(protoList, rfcommList);
        }
        // The nesting is alternatives, then protocols, then a protocol's UUID and parameter: with
        // both fields set, {{L2CAP, psm}, {RFCOMM, channel}} inside one outer list.
        access = sdp_list_append(nullptr, protoList);
        sdp_set_access_protos(rec, access);
    }

    sdp_lang_attr_t lang{0x656e, 106, 0x0100};
    sdp_list_t* langList = nullptr;
    if (fields.Encoding) {
        lang.encoding = *fields.Encoding;
        langList = sdp_list_append(nullptr, &lang);
        sdp_set_lang_attr(rec, langList);
    }
    if (fields.Name) AddText(rec, SDP_ATTR_SVCNAME_PRIMARY, *fields.Name);
    if (fields.Description) AddText(rec, SDP_ATTR_SVCDESC_PRIMARY, *fields.Description);

    sdp_buf_t buf{};
    std::vector<uint8_t> pdu;
    // If generation fails, the result is an empty vector; buf starts zeroed, so the free below is
    // then harmless.
    if (sdp_gen_record_pdu(rec, &buf) == 0) pdu.assign(buf.data, buf.data + buf.data_size);
    std::free(buf.data);

    // The record holds its own copies of these values, and freeing a list with a null function
    // releases only its nodes, so both are freed separately.
    if (psm) sdp_data_free(psm);
    if (channel) sdp_data_free(channel);
    sdp_list_free(l2capList, nullptr);
    sdp_list_free(rfcommList, nullptr);
    sdp_list_free(protoList, nullptr);
    sdp_list_free(access, nullptr);
    sdp_list_free(classList, nullptr);
    sdp_list_free(profileList, nullptr);
    sdp_list_free(langList, nullptr);
    sdp_record_free(rec);
    return pdu;
}

TSdpLibraryView ReadSdpRecord(const std::vector<uint8_t>& pdu) {
    TSdpLibraryView view;
    int scanned = 0;
    sdp_record_t* rec = sdp_extract_pdu(pdu.data(), static_cast<int>(pdu.size()), &scanned);
    if (!rec) return view;
    view.Parsed = true;
    view.Handle = rec->handle;
    sdp_list_t* protos = nullptr;
    if (sdp_get_access_protos(rec, &protos) == 0) {
        const int port = sdp_get_proto_port(protos, RFCOMM_UUID);
        // Without an RFCOMM port the library returns 0, and Channel keeps its default.
        if (port > 0) view.Channel = port;
        // The inner lists' elements belong to the record, so only nodes are freed, and that before
        // sdp_record_free.
        for (sdp_list_t* p = protos; p; p = p->next) sdp_list_free(static_cast<sdp_list_t*>(p->data), nullptr);
        sdp_list_free(protos, nullptr);
    }
    sdp_list_t* classes = nullptr;
    if (sdp_get_service_classes(rec, &classes) == 0) {
        for (sdp_list_t* c = classes; c; c = c->next) {
            const auto* u = static_cast<const uuid_t*>(c->data);
            view.Classes.push_back(u->type == SDP_UUID16 ? u->value.uuid16 : u->value.uuid32);
        }
        // These elements are copies allocated for the caller, unlike the protocol ones, so they
        // are freed along with the nodes.
        sdp_list_free(classes, std::free);
    }
    sdp_list_t* langs = nullptr;
    if (sdp_get_lang_attr(rec, &langs) == 0) {
        for (sdp_list_t* l = langs; l; l = l->next)
            view.Encodings.push_back(static_cast<sdp_lang_attr_t*>(l->data)->encoding);
        sdp_list_free(langs, std::free);
    }
    view.Name = RawText(rec, SDP_ATTR_SVCNAME_PRIMARY);
    view.Description = RawText(rec, SDP_ATTR_SVCDESC_PRIMARY);
    sdp_record_free(rec);
    return view;
}

}  // namespace qmx::test
