# Makes the built-in TLS material of the test programs into OUTPUT with the
# openssl command: what the certificate manager's default mode loads, in the
# form a program that carried built-in material had it. A CA certificate
# and, for a station and for an editor-only installation, a PKCS#12
# container (openssl's default algorithms) holding a client certificate
# signed by that CA, its key and the CA, each with its password beside it.
# The passwords are random for each build. The CA's key is deleted once
# both certificates are signed, so nothing can sign for this CA afterwards.
# The station program carries none of it: only test programs link it.
#
#   cmake -DOUTPUT=<folder> -P make_built_in_material.cmake

if(NOT OUTPUT)
    message(FATAL_ERROR "make_built_in_material: OUTPUT is not set")
endif()
find_program(OPENSSL openssl REQUIRED)
set(work "${OUTPUT}/work")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}")

function(run_openssl)
    execute_process(COMMAND "${OPENSSL}" ${ARGN}
        WORKING_DIRECTORY "${work}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "make_built_in_material: openssl ${ARGV0} failed: ${output}")
    endif()
endfunction()

function(random_password variable)
    execute_process(COMMAND "${OPENSSL}" rand -hex 16
        RESULT_VARIABLE result OUTPUT_VARIABLE password OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR NOT password MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "make_built_in_material: openssl rand failed")
    endif()
    set(${variable} "${password}" PARENT_SCOPE)
endfunction()

file(WRITE "${work}/openssl.cnf" "[ req ]
distinguished_name = dn
prompt = no
[ dn ]
CN = unused
[ ca_ext ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ leaf_ext ]
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth, clientAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
")

set(days 3650)
run_openssl(req -x509 -config openssl.cnf -extensions ca_ext -newkey ec -pkeyopt ec_paramgen_curve:prime256v1
    -nodes -keyout ca.key -out ca_default.crt -days ${days} -subj "/O=Station/CN=Station Default CA")

function(make_container name common_name password)
    run_openssl(req -new -config openssl.cnf -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
        -keyout ${name}.key -out ${name}.csr -subj "/O=Station/CN=${common_name}")
    run_openssl(x509 -req -in ${name}.csr -CA ca_default.crt -CAkey ca.key -CAcreateserial
        -extfile openssl.cnf -extensions leaf_ext -days ${days} -sha256 -out ${name}.crt)
    run_openssl(pkcs12 -export -inkey ${name}.key -in ${name}.crt -certfile ca_default.crt
        -passout "pass:${password}" -out ${name}_cert.p12)
endfunction()

random_password(station_password)
random_password(editor_password)
make_container(halvo "Station" "${station_password}")
make_container(editor "Editor" "${editor_password}")

file(COPY "${work}/ca_default.crt" "${work}/halvo_cert.p12" "${work}/editor_cert.p12" DESTINATION "${OUTPUT}")
file(WRITE "${OUTPUT}/editor_password.txt" "${editor_password}")
# The station's password last: its file says the material is complete.
file(WRITE "${OUTPUT}/halvo_password.txt.new" "${station_password}")
file(RENAME "${OUTPUT}/halvo_password.txt.new" "${OUTPUT}/halvo_password.txt")
# Keys, requests and the CA's serial go: only the containers keep a key.
file(REMOVE_RECURSE "${work}")
